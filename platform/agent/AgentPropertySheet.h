#pragma once

namespace nb {

// The component's options window (speech output, word balloon and its font,
// sound effects). Its choices are the component's own, kept for the user.
class AgentPropertySheet
{
public:
    virtual ~AgentPropertySheet() = default;

    virtual bool Visible() const = 0;
    // True opens the window (modeless) or brings it to the front.
    virtual void setVisible(bool visible) = 0;
};

} // namespace nb
