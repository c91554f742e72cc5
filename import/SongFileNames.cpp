#include "SongFileNames.h"

#include "Song.h"

namespace {

const QString Suffix = QStringLiteral(".song");
const QString Unnamed = QStringLiteral("song");
// Leaves room in a file name for the difficulty, a number and the suffix,
// and keeps the song list readable.
const int LongestStem = 60;

bool isPlainLetterOrDigit(QChar character)
{
    return (character >= QLatin1Char('a') && character <= QLatin1Char('z'))
        || (character >= QLatin1Char('0') && character <= QLatin1Char('9'));
}

} // namespace

QString SongFileNames::stem(const QString& songName)
{
    // "é" comes apart into "e" and an accent, which is dropped with every
    // other character that is neither a plain letter nor a digit.
    const QString letters = songName.normalized(QString::NormalizationForm_KD).toLower();
    QString stem;
    for (QChar character : letters) {
        if (isPlainLetterOrDigit(character))
            stem += character;
        else if (character.category() != QChar::Mark_NonSpacing && !stem.isEmpty() && !stem.endsWith(QLatin1Char('-')))
            stem += QLatin1Char('-');
    }
    stem.truncate(LongestStem);
    while (stem.endsWith(QLatin1Char('-')))
        stem.chop(1);
    return stem.isEmpty() ? Unnamed : stem;
}

QString SongFileNames::take(const QString& songName, int difficulty)
{
    const QString base = stem(songName) + QLatin1Char('-') + Song::difficultyToText(difficulty).toLower();
    QString name = base + Suffix;
    for (int number = 2; taken.contains(name); ++number)
        name = base + QLatin1Char('-') + QString::number(number) + Suffix;
    taken.insert(name);
    return name;
}
