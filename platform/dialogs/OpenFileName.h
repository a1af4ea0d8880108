#pragma once
#include <QString>
#include <QtGlobal>
#include <cstdint>

class QWidget;

namespace nb::dialogs {

// Open-file flags, with their Windows values.
enum : int32_t {
    OFN_READONLY = 0x1,
    OFN_HIDEREADONLY = 0x4,
    OFN_ENABLEHOOK = 0x20,
    OFN_ENABLETEMPLATE = 0x40,
    OFN_ALLOWMULTISELECT = 0x200,
    OFN_FILEMUSTEXIST = 0x1000,
};

// The open-file record. Texts hold embedded NUL characters exactly as the
// Windows record does: the filter is description NUL pattern NUL ... NUL NUL,
// the file buffers are NUL-padded to their sizes.
struct OpenFileName
{
    int32_t lStructSize = 76;
    QWidget* hwndOwner = nullptr;
    QString lpstrFilter;
    int32_t nFilterIndex = 0;
    QString lpstrFile;
    int32_t nMaxFile = 0;
    QString lpstrFileTitle;
    int32_t nMaxFileTitle = 0;
    QString lpstrInitialDir;
    QString lpstrTitle;
    int32_t Flags = 0;
    QString lpstrDefExt;
};

} // namespace nb::dialogs
