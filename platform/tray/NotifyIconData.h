#pragma once
#include <QIcon>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>

namespace nb {

// The record the notification area takes for one icon (its first, 88-byte
// form). The tip is a fixed field of 64 characters: the text, a NUL, and
// blanks behind it.
struct NotifyIconData {
    static constexpr int TipLength = 64;
    // Which fields are valid.
    static constexpr uint32_t NIF_MESSAGE = 1;
    static constexpr uint32_t NIF_ICON = 2;
    static constexpr uint32_t NIF_TIP = 4;

    int32_t cbSize = 0;
    QPointer<QWidget> hWnd;       // the window that receives the callback message
    uint32_t uID = 0;
    uint32_t uFlags = 0;
    uint32_t uCallbackMessage = 0;
    QIcon hIcon;
    QString szTip;                // empty in a record never built, else TipLength characters

    // The tip text before its NUL.
    QString tipText() const;
    // Fills szTip: `text` cut so that a NUL always fits, then blanks.
    void setTip(const QString& text);
};

} // namespace nb
