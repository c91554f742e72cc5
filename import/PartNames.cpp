/*
 * Judges names by the words in them. A name is cut into lower-case words of letters alone, so
 * numbers and punctuation drop out, and each word is held against the fixed lists below, whose
 * entries must therefore be lower case too. One fitting word is enough to name a melody or a
 * rhythm section, while a generic name needs all of its words to be generic.
 */
#include "PartNames.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

namespace {

// Beginnings of words, so that "melodic", "leads" and "vocals" match as well.
const QStringList MelodyWordStarts = { QStringLiteral("melod"), QStringLiteral("lead"), QStringLiteral("vocal"),
                                       QStringLiteral("solo") };
const QStringList RhythmSectionWordStarts = { QStringLiteral("drum"), QStringLiteral("percuss") };
// Matched as whole words: as a beginning, "bass" would also take in "bassoon".
const QSet<QString> RhythmSectionWords = { QStringLiteral("bass"), QStringLiteral("basses"),
                                           QStringLiteral("bassline"), QStringLiteral("perc") };
// Words that name a track, a channel or an instrument rather than a piece.
const QSet<QString> GenericWords = {
    QStringLiteral("track"),     QStringLiteral("trk"),     QStringLiteral("untitled"),   QStringLiteral("sequence"),
    QStringLiteral("seq"),       QStringLiteral("song"),    QStringLiteral("midi"),       QStringLiteral("tempo"),
    QStringLiteral("conductor"), QStringLiteral("channel"), QStringLiteral("ch"),         QStringLiteral("part"),
    QStringLiteral("new"),       QStringLiteral("instrument"), QStringLiteral("acc"),     QStringLiteral("accomp"),
    QStringLiteral("accompaniment"), QStringLiteral("rhythm"), QStringLiteral("rythm"),   QStringLiteral("chords"),
    QStringLiteral("harmony"),   QStringLiteral("piano"),   QStringLiteral("guitar"),     QStringLiteral("strings"),
    QStringLiteral("organ"),     QStringLiteral("synth"),   QStringLiteral("voice"),
};

// The name's words in lower case: runs of letters, split where a small
// letter meets a capital ("SlapBass" is "slap" and "bass").
QStringList wordsOf(const QString& name)
{
    QStringList words;
    QString word;
    for (int index = 0; index < name.size(); ++index) {
        const QChar character = name.at(index);
        // A capital after another capital does not split, so "MIDI" stays one word, but
        // "MIDITrack" does too.
        const bool startsWord = character.isUpper() && index > 0 && name.at(index - 1).isLower();
        if (!character.isLetter() || startsWord) {
            if (!word.isEmpty())
                words << word;
            word.clear();
        }
        // Runs after the split, so the capital that ended one word becomes the first letter of the
        // next.
        if (character.isLetter())
            word += character.toLower();
    }
    // No separator follows a word that ends the name, so it is added here.
    if (!word.isEmpty())
        words << word;
    return words;
}

bool startsWithAny(const QString& word, const QStringList& starts)
{
    return std::any_of(starts.begin(), starts.end(), [&](const QString& start) { return word.startsWith(start); });
}

bool isMelodyWord(const QString& word)
{
    return startsWithAny(word, MelodyWordStarts);
}

bool isRhythmSectionWord(const QString& word)
{
    return RhythmSectionWords.contains(word) || startsWithAny(word, RhythmSectionWordStarts);
}

bool isGenericWord(const QString& word)
{
    // Single letters count as generic, so "Track B" is as generic as "Track".
    return word.size() == 1 || GenericWords.contains(word) || isMelodyWord(word) || isRhythmSectionWord(word);
}

} // namespace

bool PartNames::namesMelody(const QString& name)
{
    const QStringList words = wordsOf(name);
    // A name can be both melody and rhythm section, as "Bass Solo" is.
    return std::any_of(words.begin(), words.end(), isMelodyWord);
}

bool PartNames::namesRhythmSection(const QString& name)
{
    const QStringList words = wordsOf(name);
    return std::any_of(words.begin(), words.end(), isRhythmSectionWord);
}

bool PartNames::isGeneric(const QString& name)
{
    const QStringList words = wordsOf(name);
    // True for a name without words, such as "" or "01". "Piano 2" is generic; "Piano Sonata" is
    // not, since "sonata" is in none of the lists.
    return std::all_of(words.begin(), words.end(), isGenericWord);
}
