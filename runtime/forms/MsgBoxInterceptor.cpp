/*
 * Puts in a message-box hook that records each box before asking for the answer, and hands the
 * previous hook back on destruction, so nested interceptors must end in reverse order.
 */
#include "runtime/forms/MsgBoxInterceptor.h"

namespace nb {

MsgBoxInterceptor::MsgBoxInterceptor(int answer)
    : MsgBoxInterceptor(MsgBox::Hook([answer](const MsgBox::Box&) { return answer; }))
{
}

MsgBoxInterceptor::MsgBoxInterceptor(MsgBox::Hook answerFor)
    : m_answerFor(std::move(answerFor))
{
    m_previous = MsgBox::setHook([this](const MsgBox::Box& box) {
        m_boxes.append(box);
        return m_answerFor(box);
    });
}

MsgBoxInterceptor::~MsgBoxInterceptor()
{
    MsgBox::setHook(std::move(m_previous));
}

} // namespace nb
