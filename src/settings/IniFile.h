#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One pass over the configuration file: created for a read or write pass, used, freed.
//
// Reading: section and key names match without regard to case; the value is the text after
// the first '=' with blanks at both ends removed, at most 2047 characters; a missing file,
// section or key reads as empty text. A UTF-8 byte-order mark and CRLF line endings are read
// as the file stands.
//
// Writing: a key present in its section gets its value replaced in place; otherwise it is
// added at the end of its section, the section at the end of the file, the file created.
// Every other line stays byte for byte, and the file keeps its line endings. The new file is
// written beside the old one and renamed over it, so a write never leaves a half-written
// file. A file that cannot be written raises a DeskError that names it.
class IniFile {
public:
    static constexpr int kMaxValueLength = 2047;

    explicit IniFile(const QString& path);

    const QString& path() const { return m_path; }

    QString readString(const QString& section, const QString& key);
    void writeString(const QString& section, const QString& key, const QString& value);

private:
    struct Line {
        QByteArray text;  // without its line ending
        bool isSection = false;
        QString name;  // the section's name on a header line, the key's on a key line
        QString value;
    };
    struct Section {
        qsizetype header = -1;  // line index of the header, -1 when missing
        qsizetype lastContent = -1;
        qsizetype keyLine = -1;
    };

    void load();
    Section find(const QString& section, const QString& key) const;
    void save();

    QString m_path;
    bool m_loaded = false;
    bool m_bom = false;
    QByteArray m_eol = "\n";
    bool m_endsWithEol = true;
    QList<Line> m_lines;
};
