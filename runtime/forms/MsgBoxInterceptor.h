#pragma once
#include "runtime/forms/MsgBox.h"
#include <QList>

namespace nb {

// For tests: while alive, every message box is recorded instead of shown and
// answered with `answer` (or, when given, by `answerFor`). Restores the
// previous hook on destruction.
//
//   nb::MsgBoxInterceptor boxes;          // answers Ok
//   ... code that may show a box ...
//   ASSERT_EQ(boxes.count(), 1);
//   EXPECT_EQ(boxes.last().title, "ERROR");
class MsgBoxInterceptor {
public:
    explicit MsgBoxInterceptor(int answer = MsgBox::Ok);
    explicit MsgBoxInterceptor(MsgBox::Hook answerFor);
    ~MsgBoxInterceptor();
    MsgBoxInterceptor(const MsgBoxInterceptor&) = delete;
    MsgBoxInterceptor& operator=(const MsgBoxInterceptor&) = delete;

    const QList<MsgBox::Box>& boxes() const { return m_boxes; }
    int count() const { return int(m_boxes.size()); }
    const MsgBox::Box& last() const { return m_boxes.last(); }
    void clear() { m_boxes.clear(); }

private:
    QList<MsgBox::Box> m_boxes;
    MsgBox::Hook m_answerFor;
    MsgBox::Hook m_previous;
};

} // namespace nb
