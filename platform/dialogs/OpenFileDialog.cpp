#include "platform/dialogs/OpenFileDialog.h"

#include "platform/dialogs/ProgramFilterProxy.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>

namespace nb::dialogs {

namespace {
QString upToNul(const QString& s)
{
    const qsizetype n = s.indexOf(QChar(0));
    return n < 0 ? s : s.left(n);
}
} // namespace

std::vector<std::pair<QString, QStringList>> OpenFileDialog::parseFilter(const QString& filter)
{
    std::vector<std::pair<QString, QStringList>> out;
    const QStringList items = filter.split(QChar(0));
    for (qsizetype i = 0; i + 1 < items.size(); i += 2) {
        if (items.at(i).isEmpty())
            break;
        out.emplace_back(items.at(i), items.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts));
    }
    return out;
}

OpenFileDialog::OpenFileDialog(const OpenFileName& ofn)
    : QFileDialog(ofn.hwndOwner)
{
    setOption(QFileDialog::DontUseNativeDialog, true);
    setOption(QFileDialog::HideNameFilterDetails, true);
    setAcceptMode(QFileDialog::AcceptOpen);
    if (ofn.Flags & OFN_ALLOWMULTISELECT)
        setFileMode(QFileDialog::ExistingFiles);
    else if (ofn.Flags & OFN_FILEMUSTEXIST)
        setFileMode(QFileDialog::ExistingFile);
    else
        setFileMode(QFileDialog::AnyFile);
    if (!ofn.lpstrTitle.isEmpty())
        setWindowTitle(ofn.lpstrTitle);
    // Windows adds only the first three characters of the default extension.
    m_defExt = upToNul(ofn.lpstrDefExt).left(3);

    m_proxy = new ProgramFilterProxy(this);
    setProxyModel(m_proxy);

    m_filters = parseFilter(ofn.lpstrFilter);
    for (const auto& f : m_filters) {
        // The description is shown as it is; the model lists everything and
        // the proxy applies the patterns, so "(*)" is hidden detail only.
        m_qtFilters << f.first + QStringLiteral(" (*)");
    }
    if (!m_qtFilters.isEmpty()) {
        setNameFilters(m_qtFilters);
        const int idx = (ofn.nFilterIndex >= 1 && ofn.nFilterIndex <= int(m_filters.size())) ? ofn.nFilterIndex - 1 : 0;
        selectNameFilter(m_qtFilters.at(idx));
        applyFilter(idx);
    } else {
        m_proxy->setPatterns({QStringLiteral("*")});
    }
    connect(this, &QFileDialog::filterSelected, this, [this](const QString& f) {
        // The file-type box shows, and reports, the description alone.
        int i = int(m_qtFilters.indexOf(f));
        for (int k = 0; i < 0 && k < int(m_filters.size()); ++k)
            if (m_filters.at(k).first == f)
                i = k;
        if (i >= 0)
            applyFilter(i);
    });

    fitColumns();
    connect(this, &QFileDialog::directoryEntered, this, [this] { fitColumns(); });
    if (auto* model = findChild<QFileSystemModel*>())
        connect(model, &QFileSystemModel::directoryLoaded, this, [this] { fitColumns(); });

    const QString initialDir = upToNul(ofn.lpstrInitialDir);
    if (!initialDir.isEmpty() && QFileInfo(initialDir).isDir())
        setDirectory(initialDir);
    const QString initialFile = upToNul(ofn.lpstrFile);
    if (!initialFile.isEmpty())
        selectFile(initialFile);
}

void OpenFileDialog::applyFilter(int index)
{
    m_index = index;
    if (index >= 0 && index < int(m_filters.size()))
        m_proxy->setPatterns(m_filters.at(index).second);
}

void OpenFileDialog::fitColumns()
{
    // Qt sizes the detail columns for sample texts that can be narrower than
    // their headings ("Date Modified") and their contents ("executable").
    auto* view = findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view || !view->header())
        return;
    QHeaderView* header = view->header();
    for (int i = 0; i < header->count(); ++i) {
        if (header->isSectionHidden(i))
            continue;
        const int contents = i == 0 ? 0 : static_cast<QAbstractItemView*>(view)->sizeHintForColumn(i);
        const int wanted = qMax(header->sectionSizeHint(i), contents);
        if (header->sectionSize(i) < wanted)
            header->resizeSection(i, wanted);
    }
}

int OpenFileDialog::filterIndex() const
{
    return m_filters.empty() ? 0 : m_index + 1;
}

void OpenFileDialog::accept()
{
    const QStringList files = selectedFiles();
    if (files.size() == 1 && !m_defExt.isEmpty()) {
        const QFileInfo typed(files.first());
        // A name typed without an extension that names no file gets the
        // default extension, as on Windows; an existing file (a Linux
        // program has no extension) is taken as it is.
        if (!typed.exists() && typed.suffix().isEmpty()) {
            const QString withExt = typed.filePath() + QLatin1Char('.') + m_defExt;
            if (QFileInfo::exists(withExt) || fileMode() == QFileDialog::AnyFile)
                selectFile(withExt);
        }
    }
    QFileDialog::accept();
}

bool OpenFileDialog::getOpenFileName(OpenFileName& ofn)
{
    OpenFileDialog dlg(ofn);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    const QStringList files = dlg.selectedFiles();
    if (files.isEmpty())
        return false;

    QString file;
    QString title = QFileInfo(files.first()).fileName();
    if (files.size() == 1) {
        file = QDir::toNativeSeparators(files.first());
    } else {
        // Several files: the folder, then each name, NUL-separated.
        file = QDir::toNativeSeparators(QFileInfo(files.first()).absolutePath());
        for (const QString& f : files)
            file += QChar(0) + QFileInfo(f).fileName();
        file += QChar(0);
    }
    // A result that does not fit the caller's buffers fails the call.
    if (ofn.nMaxFile > 0 && file.size() + 1 > ofn.nMaxFile)
        return false;
    if (ofn.nMaxFileTitle > 0 && title.size() + 1 > ofn.nMaxFileTitle)
        return false;

    ofn.lpstrFile = file + QChar(0);
    ofn.lpstrFileTitle = title + QChar(0);
    ofn.nFilterIndex = dlg.filterIndex();
    return true;
}

} // namespace nb::dialogs
