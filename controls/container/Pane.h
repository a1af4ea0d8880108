#pragma once

namespace zephContainers {

// A pane's settings as the library's type library offers them. The value is
// only kept; nothing in the library reads it.
class Pane {
public:
    bool FreezeWidth() const { return m_freezeWidth; }
    void setFreezeWidth(bool& value) { m_freezeWidth = value; }

private:
    bool m_freezeWidth = false;
};

} // namespace zephContainers
