#pragma once
#include <QString>

namespace nb::shell {

// A shell link written as a freedesktop desktop entry (Type=Application).
// The fields follow what a Windows shell link holds; save() writes the file
// atomically. Every value is escaped, so a path with blanks, quotes, "$" or
// "%" starts exactly that program and nothing else.
class DesktopEntryLink
{
public:
    void setName(const QString& name) { m_name = name; }
    void setPath(const QString& target) { m_target = target; }
    void setWorkingDirectory(const QString& dir) { m_workDir = dir; }
    void setArguments(const QString& args) { m_args = args; }
    void setDescription(const QString& text) { m_description = text; }
    void setIconLocation(const QString& file, int index)
    {
        m_icon = file;
        m_iconIndex = index;
    }
    // Windows show command; 7 means "minimised, without the focus". Kept as
    // a hint in the entry, since autostart has no such field.
    void setShowCmd(int cmd) { m_showCmd = cmd; }

    // The entry's text as save() writes it.
    QString text() const;
    bool save(const QString& fileName) const;

    // Exec-key quoting of one argument (always quoted).
    static QString quoteExecArgument(const QString& arg);
    // String-value escaping of the desktop entry format.
    static QString escapeValue(const QString& value);

private:
    QString m_name;
    QString m_target;
    QString m_workDir;
    QString m_args;
    QString m_description;
    QString m_icon;
    int m_iconIndex = 0;
    int m_showCmd = 1;
};

} // namespace nb::shell
