/*
 * Splits a settings file into lines, finds the names and values in them, and puts changed values
 * back while the other lines keep their bytes. read() notes for each setting the line it stands
 * on, and withChanges() uses those numbers, so a change lands on the very line that counts when
 * the file is read. write() ties it together: the old content comes in through RegularFile, and
 * the changed content goes out through WholeFile.
 */
#include "SettingsFile.h"

#include "ConsoleText.h"
#include "RegularFile.h"
#include "WholeFile.h"

#include <QHash>
#include <QString>
#include <QVector>

namespace {

const char LineEnd = '\n';
const char CarriageReturn = '\r';
const char Equals = '=';
const char* const Utf8ByteOrderMark = "\xef\xbb\xbf";
// The section whose names are the top level's, as other tools write it.
const char* const TopSection = "General";

// Each line keeps its own end, so joining all texts and ends gives back the content exactly.
QVector<SettingsFile::Line> linesOf(const QByteArray& content)
{
    using Line = SettingsFile::Line;
    QVector<Line> lines;
    int start = 0;
    while (start < content.size()) {
        const int end = content.indexOf(LineEnd, start);
        // A last line without "\n" gets an empty end. Content that does end in "\n" yields no
        // extra empty line.
        if (end < 0) {
            lines.append(Line{ content.mid(start), QByteArray() });
            break;
        }
        Line line{ content.mid(start, end - start), QByteArray(1, LineEnd) };
        // The game reads only "\n" as a line's end, a "\r" before it as
        // part of the end.
        if (line.text.endsWith(CarriageReturn)) {
            // "key1=D\r\n" becomes the text "key1=D" and the end "\r\n".
            line.text.chop(1);
            line.end.prepend(CarriageReturn);
        }
        lines.append(line);
        start = end + 1;
    }
    return lines;
}

// The line as the game reads it, trimmed.
QString readable(const SettingsFile::Line& line, bool first)
{
    // A copy is cut, so the mark stays in the line itself and is written back.
    QByteArray text = line.text;
    if (first && text.startsWith(Utf8ByteOrderMark))
        text.remove(0, int(qstrlen(Utf8ByteOrderMark)));
    return QString::fromUtf8(text).trimmed();
}

bool isSection(const QString& text)
{
    return text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']'));
}

bool isComment(const QString& text)
{
    // The marks count only at the start of the trimmed line, so "key1=;" is still a setting.
    return text.isEmpty() || text.startsWith(QLatin1Char('#')) || text.startsWith(QLatin1Char(';'));
}

// The line with its value replaced: everything up to the "=" and the
// spaces after it stay as written.
QByteArray withValue(const QByteArray& text, const QString& value)
{
    // The line must contain "=", which holds for those read() lists as settings. With "key1 = D"
    // and the value F, the first seven bytes stay and the result is "key1 = F".
    int valueStart = text.indexOf(Equals) + 1;
    while (valueStart < text.size() && (text.at(valueStart) == ' ' || text.at(valueStart) == '\t'))
        ++valueStart;
    return text.left(valueStart) + value.toUtf8();
}

} // namespace

SettingsFile::Reading SettingsFile::read(const QByteArray& content)
{
    Reading reading;
    reading.lines = linesOf(content);
    QString section;
    for (int index = 0; index < reading.lines.size(); ++index) {
        const QString text = readable(reading.lines.at(index), index == 0);
        if (isComment(text))
            continue;
        if (isSection(text)) {
            // "[General]" counts here too; withChanges() puts new settings before this line.
            if (reading.firstSection < 0)
                reading.firstSection = index;
            section = text.mid(1, text.size() - 2).trimmed();
            if (section == QLatin1String(TopSection))
                section.clear();
            continue;
        }
        // The first "=" divides the line, so "key1==" gives the value "=".
        const int equals = text.indexOf(QLatin1Char('='));
        if (equals < 0) {
            reading.notSettings << text;
            continue;
        }
        const QString name = text.left(equals).trimmed();
        reading.settings << SettingLine{ index, section.isEmpty() ? name : section + QLatin1Char('/') + name,
                                         text.mid(equals + 1).trimmed() };
    }
    return reading;
}

QByteArray SettingsFile::withChanges(const QByteArray& content, const QList<Change>& changes)
{
    Reading reading = read(content);
    QVector<Line>& lines = reading.lines;
    // Where each setting has its last line: the later one counts.
    QHash<QString, int> lastLineOf;
    // The settings come in the file's order, so a later line overwrites the earlier one's number.
    for (const SettingLine& setting : qAsConst(reading.settings))
        lastLineOf.insert(setting.name, setting.line);

    // New lines take the first line's end, so a file with "\r\n" keeps to it.
    const QByteArray newLineEnd = lines.isEmpty() || lines.first().end.isEmpty() ? QByteArray(1, LineEnd)
                                                                               : lines.first().end;
    QVector<Line> added;
    for (const Change& change : changes) {
        const auto last = lastLineOf.constFind(change.first);
        if (last != lastLineOf.constEnd())
            lines[*last].text = withValue(lines.at(*last).text, change.second);
        else
            added.append(Line{ (change.first + QLatin1Char('=') + change.second).toUtf8(), newLineEnd });
    }
    const int firstSection = reading.firstSection;
    // Lines are added only now, after the changes in place: an earlier insertion would shift the
    // line numbers in lastLineOf.
    if (firstSection < 0) {
        // Without this an added "key2=F" would run on from an unended "key1=D".
        if (!lines.isEmpty() && lines.last().end.isEmpty() && !added.isEmpty())
            lines.last().end = newLineEnd;
        lines += added;
    } else {
        // A mark of the file's encoding stays at its start.
        if (firstSection == 0 && !added.isEmpty() && lines.first().text.startsWith(Utf8ByteOrderMark)) {
            lines.first().text.remove(0, int(qstrlen(Utf8ByteOrderMark)));
            added.first().text.prepend(Utf8ByteOrderMark);
        }
        // Below a section line the new names would belong to that section. Adding i keeps their
        // order: with the section on index 3, two new lines go to 3 and 4.
        for (int i = 0; i < added.size(); ++i)
            lines.insert(firstSection + i, added.at(i));
    }

    QByteArray written;
    for (const Line& line : qAsConst(lines))
        written += line.text + line.end;
    return written;
}

bool SettingsFile::write(const QString& path, const QList<Change>& changes, QString* why)
{
    QByteArray content;
    // A missing file leaves the content empty, and a new one is written. One that is there but
    // cannot be read ends the attempt, since writing would lose its other lines.
    if (RegularFile::exists(path) && RegularFile::read(path, LargestFile, &content, why) != RegularFile::Read) {
        qWarning("Settings file '%s' cannot be read (%s); the changes are not saved", qPrintable(printable(path)),
                 qPrintable(*why));
        return false;
    }
    WholeFile::Failure failure;
    if (WholeFile::write(path, withChanges(content, changes), &failure))
        return true;
    *why = failure.why;
    qWarning("Settings file '%s' cannot be written (%s); the changes hold until the game ends",
             qPrintable(printable(path)), qPrintable(*why));
    return false;
}
