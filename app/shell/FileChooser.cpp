/*
 * Runs the open-file dialog through one record and turns the answer back into plain texts.
 * ShowOpenDialog pads the caller's texts to fixed sizes, changes the filter's separators to NULs
 * and, after a choice, cuts the results at their first NUL. GetFilterEntry walks that same
 * NUL-separated text to return the entry that was chosen. A dialog without a choice is reported
 * through single-NUL texts, which BrowseForProgram recognises by their length of one.
 */
#include "app/shell/FileChooser.h"

#include "platform/dialogs/OpenFileDialog.h"
#include "platform/dialogs/ProgramFilterProxy.h"
#include "runtime/values/RuntimeError.h"

#include <QFileInfo>


namespace FileChooser {

namespace {

constexpr int32_t MaxFile = 1024;
constexpr int32_t MaxFileTitle = 512;
const QChar Nul(0);

QString upToNul(const QString& s)
{
    const qsizetype n = s.indexOf(Nul);
    return n < 0 ? s : s.left(n);
}

// ShowOpenDialog rejects longer texts before it calls this, so the fill count is not negative
// there.
QString padded(const QString& s, int32_t size)
{
    return s + QString(size - s.size(), Nul);
}

} // namespace

QString GetFilterEntry(const QString& Filter, int32_t Index)
{
    if (Filter == QString(Nul))
        return {};
    qsizetype start = 0;
    // Each pass takes one description and pattern. For A, NUL, *.a, NUL, B, NUL, *.b, NUL, NUL and
    // Index 2, the first pass finds NULs at 1 and 5 and moves start to 6; the second returns B,
    // NUL, *.b.
    for (;;) {
        const qsizetype first = Filter.indexOf(Nul, start);
        // No NUL, or an empty description: past the last entry.
        if (first < 0 || first == start)
            return {};
        const qsizetype second = Filter.indexOf(Nul, first + 1);
        const QString entry = second < 0 ? Filter.mid(start) : Filter.mid(start, second - start);
        // Below 1 and past the end both give the empty text.
        if (Index < 1)
            return {};
        if (Index == 1)
            return entry;
        if (second < 0)
            return {};
        start = second + 1;
        --Index;
    }
}

bool ShowOpenDialog(QString& FileName, QString& FileTitle, bool FileMustExist, bool MultiSelect, bool& ReadOnly,
                    bool HideReadOnly, QString& Filter, int32_t& FilterIndex, const QString& InitDir,
                    const QString& DlgTitle, const QString& DefaultExt, QWidget* Owner, int32_t& Flags)
{
    using namespace nb::dialogs;
    if (FileName.size() > MaxFile || FileTitle.size() > MaxFileTitle)
        throw nb::RuntimeError(nb::RuntimeError::InvalidCall);

    // The booleans can only add bits: one already set in Flags stays set when its boolean is
    // false. The hook and template bits are removed whatever the caller passes.
    int32_t flags = (FileMustExist ? OFN_FILEMUSTEXIST : 0) | (MultiSelect ? OFN_ALLOWMULTISELECT : 0) |
                    (ReadOnly ? OFN_READONLY : 0) | (HideReadOnly ? OFN_HIDEREADONLY : 0) |
                    (Flags & ~(OFN_ENABLEHOOK | OFN_ENABLETEMPLATE));

    QString converted;
    converted.reserve(Filter.size() + 2);
    for (const QChar c : Filter)
        converted += (c == QLatin1Char('|') || c == QLatin1Char(':')) ? Nul : c;
    // The first NUL closes the last pattern; the second reads as an empty description, which is
    // where GetFilterEntry stops.
    converted += Nul;
    converted += Nul;

    OpenFileName ofn;
    ofn.lStructSize = 76;
    ofn.hwndOwner = Owner;
    ofn.lpstrFilter = converted;
    ofn.nFilterIndex = FilterIndex;
    ofn.lpstrFile = padded(FileName, MaxFile);
    ofn.nMaxFile = MaxFile;
    ofn.lpstrFileTitle = padded(FileTitle, MaxFileTitle);
    ofn.nMaxFileTitle = MaxFileTitle;
    ofn.lpstrInitialDir = InitDir;
    ofn.lpstrTitle = DlgTitle;
    ofn.Flags = flags;
    ofn.lpstrDefExt = DefaultExt;

    if (OpenFileDialog::getOpenFileName(ofn)) {
        FileName = upToNul(ofn.lpstrFile);
        FileTitle = upToNul(ofn.lpstrFileTitle);
        Flags = ofn.Flags;
        FilterIndex = ofn.nFilterIndex;
        // Looked up in the converted text, because Filter still has its original separators; the
        // caller's filter is replaced by the chosen entry alone.
        Filter = GetFilterEntry(converted, ofn.nFilterIndex);
        if (ofn.Flags & OFN_READONLY)
            ReadOnly = true;
        return true;
    }
    FileName = QString(Nul);
    FileTitle = QString(Nul);
    Filter = QString(Nul);
    Flags = 0;
    FilterIndex = -1;
    return false;
}

QString BrowseForProgram(const QString& Title, const QString& Current, QWidget* Owner)
{
    QString file;
    QString title;
    bool readOnly = false;
    // A Linux program is an executable file whatever its name.
    QString filter = QStringLiteral("Programs|") + nb::dialogs::ProgramFilterProxy::ExecutablesPattern +
                     QStringLiteral("|All files|*");
    int32_t index = 1;
    int32_t flags = 0;
    // The folder of the program already chosen, else where programs live.
    QString folder = QStringLiteral("/usr/bin");
    const QFileInfo current(Current);
    if (!Current.isEmpty() && current.isAbsolute() && QFileInfo(current.absolutePath()).isDir())
        folder = current.absolutePath();
    try {
        ShowOpenDialog(file, title, true, false, readOnly, true, filter, index, folder, Title,
                       QStringLiteral("exe;com;bat;cmd"), Owner, flags);
    } catch (const nb::RuntimeError&) {
        return Current;
    }
    // A lone NUL marks that nothing was chosen, so testing for an empty text would miss it.
    if (file.size() == 1)
        return Current;
    return file;
}

} // namespace FileChooser
