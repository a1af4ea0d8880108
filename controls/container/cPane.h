#pragma once

namespace zephContainers {

// A pane's settings as the library's type library offers them. The value is
// only kept; nothing in the library reads it.
class cPane {
public:
    bool FreezeWidth() const { return m_FreezeWidth; }
    void setFreezeWidth(bool& value) { m_FreezeWidth = value; }

private:
    bool m_FreezeWidth = false;
};

} // namespace zephContainers
