/*
 * Reads a chart from a text file line by line and stops at the first line it can't accept, leaving
 * the file, line and reason in `failure`. The text comes in three stretches: header statements,
 * grooves, then bars, with `currentGroove` and `inBars` marking which one the reader is in. Each
 * stretch is checked against those before it: groove lines need the meter, the slot value and the
 * parts, and bars need the grooves they name. Once past a stretch, the reader doesn't return to
 * it.
 */
#include "BackingChart.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTextStream>

#include <algorithm>

namespace {

// General MIDI's percussion keys.
const QHash<QString, int> DrumNotes = {
    { QStringLiteral("kick"), 36 },     { QStringLiteral("stick"), 37 },   { QStringLiteral("snare"), 38 },
    { QStringLiteral("clap"), 39 },     { QStringLiteral("floortom"), 41 }, { QStringLiteral("hat"), 42 },
    { QStringLiteral("lowtom"), 45 },   { QStringLiteral("pedalhat"), 44 }, { QStringLiteral("openhat"), 46 },
    { QStringLiteral("midtom"), 47 },   { QStringLiteral("crash"), 49 },   { QStringLiteral("hightom"), 50 },
    { QStringLiteral("ride"), 51 },     { QStringLiteral("tambourine"), 54 }, { QStringLiteral("shaker"), 70 },
    { QStringLiteral("triangle"), 81 },
};

const QStringList DrumSteps = { QStringLiteral("x"), QStringLiteral("X"), QStringLiteral("o"), QStringLiteral(".") };
const QStringList HeldSteps = { QStringLiteral("C"), QStringLiteral("-"), QStringLiteral(".") };

bool isPowerOfTwo(int value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

// "3/4" into its two numbers.
bool readFraction(const QString& text, int& numerator, int& denominator)
{
    // Exactly one slash is accepted, so 3/4/4 is refused. The two numbers may already be
    // overwritten when this returns false.
    const QStringList halves = text.split(QLatin1Char('/'));
    bool numeratorRead = false, denominatorRead = false;
    if (halves.size() != 2)
        return false;
    numerator = halves.at(0).toInt(&numeratorRead);
    denominator = halves.at(1).toInt(&denominatorRead);
    return numeratorRead && denominatorRead && numerator > 0 && isPowerOfTwo(denominator);
}

} // namespace

// Gives 0 for a name that is no drum, which callers use as the test for one; no drum in the table
// has note 0.
int BackingChart::drumNote(const QString& name)
{
    return DrumNotes.value(name, 0);
}

bool BackingChart::fail(int line, const QString& why)
{
    failure = QStringLiteral("%1:%2: %3").arg(path).arg(line).arg(why);
    return false;
}

bool BackingChart::read(const QString& chartPath)
{
    path = chartPath;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return fail(0, file.errorString());
    QTextStream stream(&file);
    for (int line = 1; !stream.atEnd(); ++line) {
        // A # begins a comment wherever it stands, even inside a word.
        const QString text = stream.readLine().section(QLatin1Char('#'), 0, 0);
        const QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        // The order of the tests matters. Within the bars every line is read as bars, whatever its
        // first word; after the first groove a line is a groove's own, so a header statement there
        // is no longer understood.
        const bool read = inBars ? readBars(line, words)
            : words.first() == QLatin1String("groove") || !currentGroove.isEmpty() ? readGrooveLine(line, words)
                                                                                     : readHeader(line, words);
        if (!read)
            return false;
    }
    if (song.isEmpty() || parts.isEmpty() || grooves.isEmpty() || bars.isEmpty())
        return fail(0, QStringLiteral("a chart needs its song, parts, grooves and bars"));
    return true;
}

// A keyword with the wrong number of values matches no branch and ends up as "not a statement".
bool BackingChart::readHeader(int line, const QStringList& words)
{
    const QString& keyword = words.first();
    const bool oneValue = words.size() == 2;
    if (keyword == QLatin1String("song") && oneValue) {
        song = words.at(1);
    } else if (keyword == QLatin1String("meter") && oneValue) {
        if (!readFraction(words.at(1), beatsPerBar, beatValue))
            return fail(line, QStringLiteral("a meter such as 3/4"));
    } else if (keyword == QLatin1String("slot") && oneValue) {
        int one = 0;
        if (!readFraction(words.at(1), one, slotValue) || one != 1)
            return fail(line, QStringLiteral("a slot's note value such as 1/8"));
    } else if (keyword == QLatin1String("downbeat") && oneValue) {
        bool number = false;
        downbeat = words.at(1).toInt(&number);
        if (!number || downbeat < 0)
            return fail(line, QStringLiteral("the downbeat is a slot"));
    } else if (keyword == QLatin1String("part")) {
        return readPart(line, words);
    } else if (keyword == QLatin1String("bars")) {
        if (slotsPerBar() * beatValue != beatsPerBar * slotValue)
            return fail(line, QStringLiteral("a bar is no whole number of slots"));
        inBars = true;
    } else {
        return fail(line, QStringLiteral("not a statement: %1").arg(keyword));
    }
    return true;
}

bool BackingChart::readPart(int line, const QStringList& words)
{
    // The keyword, the name and pairs of setting and value make an even number of words. A drum's
    // name is refused because groove lines tell parts and drums apart by their first word alone.
    if (words.size() < 2 || words.size() % 2 != 0 || drumNote(words.at(1)) != 0)
        return fail(line, QStringLiteral("part NAME program P low NOTE velocity V [pan P]"));
    Part part;
    part.name = words.at(1);
    // Settings may come in any order; one left out keeps the value a new Part has, and one given
    // twice takes the last.
    for (int index = 2; index + 1 < words.size(); index += 2) {
        bool number = false;
        const int value = words.at(index + 1).toInt(&number);
        if (!number || value < 0 || value > 127)
            return fail(line, QStringLiteral("%1 takes 0 to 127").arg(words.at(index)));
        if (words.at(index) == QLatin1String("program"))
            part.program = value;
        else if (words.at(index) == QLatin1String("low"))
            part.lowestNote = value;
        else if (words.at(index) == QLatin1String("velocity"))
            part.velocity = value;
        else if (words.at(index) == QLatin1String("pan"))
            part.pan = value;
        else
            return fail(line, QStringLiteral("no setting %1").arg(words.at(index)));
    }
    parts << part;
    return true;
}

bool BackingChart::readGrooveLine(int line, const QStringList& words)
{
    if (words.first() == QLatin1String("groove")) {
        if (words.size() != 2 || grooves.contains(words.at(1)))
            return fail(line, QStringLiteral("groove NAME, a name of its own"));
        currentGroove = words.at(1);
        // Entered while still empty, so that a second groove of this name is refused. The first
        // name is remembered for bars that come before any @ word.
        grooves.insert(currentGroove, {});
        if (grooves.size() == 1)
            firstGroove = currentGroove;
        return true;
    }
    if (words.first() == QLatin1String("bars")) {
        currentGroove.clear();
        inBars = true;
        return true;
    }
    Line groove;
    groove.steps = words.mid(1);
    // For a part this is 0, since readPart() refuses drum names; a line that is neither part nor
    // drum is refused below.
    groove.drumNote = drumNote(words.first());
    const bool isPart = std::any_of(parts.begin(), parts.end(), [&](const Part& part) { return part.name == words.first(); });
    if (isPart)
        groove.part = words.first();
    else if (groove.drumNote == 0)
        return fail(line, QStringLiteral("neither a part nor a drum: %1").arg(words.first()));
    if (!checkSteps(line, groove))
        return false;
    grooves[currentGroove] << groove;
    return true;
}

// The arranger looks up a step for every slot of a bar without checking the length, so each line
// needs exactly one step per slot.
bool BackingChart::checkSteps(int line, const Line& groove)
{
    if (groove.steps.size() != slotsPerBar())
        return fail(line, QStringLiteral("%1 steps where a bar has %2 slots").arg(groove.steps.size()).arg(slotsPerBar()));
    for (const QString& step : groove.steps) {
        // An empty part marks a drum line. A word that is no number turns into 0 here, so refusing
        // it rests on isDegree() refusing 0.
        const bool valid = groove.part.isEmpty() ? DrumSteps.contains(step)
                                                 : HeldSteps.contains(step) || Chord::isDegree(step.toInt());
        if (!valid)
            return fail(line, QStringLiteral("no step %1").arg(step));
    }
    return true;
}

// The groove is a member and carries over to later lines, while the chords collected are local, so
// a bar has to close on the line it opens. In "| C | G F |" the middle stroke closes the bar of C
// and opens the one of G and F.
bool BackingChart::readBars(int line, const QStringList& words)
{
    QString& groove = barGroove;
    if (groove.isEmpty())
        groove = firstGroove;
    QList<Chord> chords;
    bool inBar = false;
    for (const QString& word : words) {
        if (word == QLatin1String("|")) {
            if (inBar) {
                // An empty bar is refused, and the chords must divide the slots evenly: 6 slots
                // take 1, 2, 3 or 6 chords, but not 4.
                if (chords.isEmpty() || slotsPerBar() % chords.size() != 0)
                    return fail(line, QStringLiteral("%1 chords do not share a bar of %2 slots").arg(chords.size()).arg(slotsPerBar()));
                bars << Bar{ chords, groove };
                chords.clear();
            }
            inBar = true;
        } else if (word.startsWith(QLatin1Char('@'))) {
            groove = word.mid(1);
            if (!grooves.contains(groove))
                return fail(line, QStringLiteral("no groove %1").arg(groove));
            // The stroke after a groove's name opens a bar instead of closing one.
            inBar = false;
        } else if (!inBar) {
            return fail(line, QStringLiteral("a chord outside the bars: %1").arg(word));
        } else if (word == QLatin1String(".")) {
            // A dot repeats the chord before it, reaching back to the previous bar, even on an
            // earlier line, when it comes first: "| C | . G |" gives C, then C and G.
            if (chords.isEmpty() && bars.isEmpty())
                return fail(line, QStringLiteral("no chord before the first ."));
            chords << (chords.isEmpty() ? bars.last().chords.last() : chords.last());
        } else {
            Chord chord;
            if (!Chord::parse(word, chord))
                return fail(line, QStringLiteral("no chord %1").arg(word));
            chords << chord;
        }
    }
    // A line's last stroke leaves a bar open but without chords, which is fine; chords left over
    // mean the stroke is missing.
    if (!chords.isEmpty())
        return fail(line, QStringLiteral("a bar without its closing |"));
    return true;
}
