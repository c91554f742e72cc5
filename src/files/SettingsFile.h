#ifndef SETTINGSFILE_H
#define SETTINGSFILE_H

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

// Writes settings back into the player's settings file, which stays the
// player's: every line the game does not change stays byte for byte as it
// was, comments, names it does not know, sections, the order and each
// line's end among them.
//
// A setting the file gives already has its line's value replaced, the rest
// of the line as written; where it is given twice, the last line, which is
// the one the game reads. A setting the file does not give yet goes before
// the first section line ("[...]"), since the game reads any name after one
// as that section's own, or at the end where there is none, with the line
// end the file's first line has.
class SettingsFile
{
public:
    // A settings file holds a few lines; one larger than this is no settings
    // file: it is neither read nor written over.
    static constexpr qint64 LargestFile = 1024 * 1024;

    // A setting's name and its new value.
    using Change = QPair<QString, QString>;

    // One line of the file: its bytes without the line end, and the line
    // end ("\n", "\r\n", or nothing for a last line without one). The
    // game takes only "\n" for a line's end.
    struct Line
    {
        QByteArray text;
        QByteArray end;
    };
    // A line that gives a setting: the setting's name (under a section
    // other than "[General]", prefixed with the section's name and "/",
    // as "keys/key1") and its value, trimmed.
    struct SettingLine
    {
        int line;
        QString name;
        QString value;
    };
    // The file as the game reads it.
    struct Reading
    {
        QVector<Line> lines;
        QList<SettingLine> settings;
        // Lines that are neither comments, sections nor settings, trimmed.
        QStringList notSettings;
        // The first section line; -1 for none.
        int firstSection = -1;
    };
    static Reading read(const QByteArray& content);

    // `content` with the changes made.
    static QByteArray withChanges(const QByteArray& content, const QList<Change>& changes);
    // Makes the changes in the file at `path`, or a new file, written whole
    // (WholeFile): false, with a console line and `why` in a few words,
    // where the file cannot be read or written; it then stays as it was.
    static bool write(const QString& path, const QList<Change>& changes, QString* why);
};

#endif
