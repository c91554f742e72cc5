/*
 * Turns key presses into edits of a name, a tempo and a difficulty, and paints the three as a
 * small panel. The constructor copies the values out of the song, and from then on the copies are
 * what keys change and what the panel shows. keyPress asks the ScreenKeys table what a key does,
 * acts on the chosen line, and answers whether the form stays open, was applied or was dropped.
 * Its owner has to act on that answer, because no code here writes the values back.
 */
#include "SongDetailsForm.h"

#include "FieldScene.h"
#include "ScreenKeys.h"
#include "Settings.h"
#include "Song.h"

#include <QKeyEvent>
#include <QPainter>
#include <algorithm>

namespace {

const int LineCount = 3;
const char* const TitleText = "Name, tempo and difficulty";
const char* const LineLabels[LineCount] = { "Name", "Tempo", "Difficulty" };
const char* const NamelessText = "A song needs a name";
const QChar Caret(0x2502);        // a thin upright bar after the typed text
const QChar SmallerMark(0x25c0);  // a triangle pointing left
const QChar LargerMark(0x25b6);   // and one pointing right

// The title and the lines take 46 + 12 + 3 * 52 = 214 of the 262, which leaves 48 at the bottom
// for the message.
const QSize FormSize(640, 262);
const int FormTop = 110;
const int TitleHeight = 46;
const int LineHeight = 52;
const int LinesBelowTitle = 12;
const int Padding = 24;
const int ValueColumn = 210;
const int ShadowOffset = 2;
const int TitlePointSize = 22;
const int LinePointSize = 22;
const int MessagePointSize = 15;

const QColor PanelColour(0, 0, 0, 200);
const QColor TitleBarColour(225, 102, 0, 230);
const QColor ChosenLineColour(225, 102, 0, 150);
const QColor TitleColour(167, 19, 19);
const QColor ShadowColour(0, 0, 0);
const QColor LabelColour(255, 214, 160);
const QColor ValueColour(255, 255, 255);
const QColor MessageColour(255, 226, 80);

void paintShadowedText(QPainter& painter, const QPoint& baseline, const QString& text, const QColor& colour)
{
    // The shadow goes down first, so that the text covers it where they overlap.
    painter.setPen(ShadowColour);
    painter.drawText(baseline + QPoint(ShadowOffset, ShadowOffset), text);
    painter.setPen(colour);
    painter.drawText(baseline, text);
}

bool isTypedText(const QString& text)
{
    // std::all_of is true for an empty range, so a key that types nothing, such as Shift alone,
    // has to be turned away first.
    if (text.isEmpty())
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar character) { return character.isPrint(); });
}

} // namespace

SongDetailsForm::SongDetailsForm(const Song& song)
    : name(song.name)
    , bpm(song.bpm)
    , difficulty(song.difficulty)
{
}

SongDetailsForm::Outcome SongDetailsForm::keyPress(const QKeyEvent* event)
{
    // A message lasts until the next key, whichever it is. The owner may set one after keyPress
    // returns, and it stays as long.
    message.clear();
    switch (ScreenKeys::actionOf(ScreenKeys::EditorDetails, event, Settings::ofThisRun())) {
    case ScreenKeys::Back:
        return Dropped;
    case ScreenKeys::Choose:
        // Spaces alone do not count as a name, but the name is handed over as typed, outer spaces
        // included.
        if (!name.trimmed().isEmpty())
            return Applied;
        message = QString::fromLatin1(NamelessText);
        return StaysOpen;
    case ScreenKeys::Previous:
        line = Line((line + LineCount - 1) % LineCount);
        return StaysOpen;
    case ScreenKeys::Next:
        line = Line((line + 1) % LineCount);
        return StaysOpen;
    case ScreenKeys::Less:
        change(-TempoStep, -1);
        return StaysOpen;
    case ScreenKeys::More:
        change(TempoStep, 1);
        return StaysOpen;
    case ScreenKeys::MuchLess:
        // A difficulty step of 0 keeps the large steps to the tempo line.
        change(-LargeTempoStep, 0);
        return StaysOpen;
    case ScreenKeys::MuchMore:
        change(LargeTempoStep, 0);
        return StaysOpen;
    case ScreenKeys::TakeBack:
        if (line == NameLine)
            eraseLastCharacter();
        return StaysOpen;
    case ScreenKeys::Type:
        if (line == NameLine)
            type(event->text());
        return StaysOpen;
    default:
        return StaysOpen;
    }
}

// Left and Right change the tempo by `step` and the difficulty by
// `difficultyStep`; Page Up and Page Down the tempo alone.
void SongDetailsForm::change(int step, int difficultyStep)
{
    // The clamp cuts a step short at the limit: 595 and a step of 10 gives 600. On the name line
    // neither branch applies.
    if (line == TempoLine)
        bpm = std::clamp(bpm + step, SlowestBpm, FastestBpm);
    else if (line == DifficultyLine)
        difficulty = std::clamp(difficulty + difficultyStep, int(Song::Easy), int(Song::Insane));
}

// Length is counted in code points, so a character that QString stores as two units counts once.
// The text goes in whole or not at all: at 59 characters one more fits, two do not.
void SongDetailsForm::type(const QString& text)
{
    // Letters, digits, spaces and signs; never a line break or a control.
    // A name at its longest takes no more, and one read longer from a file
    // is never cut short by a key.
    if (isTypedText(text) && name.toUcs4().size() + text.toUcs4().size() <= LongestName)
        name += text;
}

void SongDetailsForm::eraseLastCharacter()
{
    // Working on code points removes a surrogate pair as a whole; dropping the last QChar could
    // leave half of one behind.
    QVector<uint> characters = name.toUcs4();
    if (characters.isEmpty())
        return;
    characters.removeLast();
    name = QString::fromUcs4(characters.constData(), characters.size());
}

QRect SongDetailsForm::area(QSize size)
{
    // Centred across the frame at a fixed height: in a frame 1024 wide the left edge is (1024 -
    // 640) / 2 = 192.
    return QRect(QPoint((size.width() - FormSize.width()) / 2, FormTop), FormSize);
}

QString SongDetailsForm::valueText(Line shown) const
{
    const bool chosen = shown == line;
    QString value;
    switch (shown) {
    case NameLine:
        return chosen ? name + Caret : name;
    case TempoLine:
        value = QStringLiteral("%1 BPM").arg(bpm);
        break;
    case DifficultyLine:
        value = Song::difficultyToText(difficulty);
        break;
    }
    // The name line has returned above, so only values that Less and More can change stand between
    // the two marks.
    return chosen ? QStringLiteral("%1 %2 %3").arg(SmallerMark, value, LargerMark) : value;
}

void SongDetailsForm::paint(QPainter& painter, QSize size) const
{
    const QRect form = area(size);
    painter.fillRect(form, PanelColour);
    painter.fillRect(QRect(form.topLeft(), QSize(form.width(), TitleHeight)), TitleBarColour);

    painter.setFont(FieldScene::textFont(TitlePointSize));
    const QFontMetrics titleMetrics = painter.fontMetrics();
    const QString title = QString::fromLatin1(TitleText);
    // Centres the letters, not the baseline: with an ascent of 20 and a descent of 6 it lies (46 +
    // 20 - 6) / 2 = 30 down, leaving 10 free above and below.
    const int titleBaseline = form.top() + (TitleHeight + titleMetrics.ascent() - titleMetrics.descent()) / 2;
    paintShadowedText(painter, QPoint(form.center().x() - titleMetrics.horizontalAdvance(title) / 2, titleBaseline),
                      title, TitleColour);

    painter.setFont(FieldScene::textFont(LinePointSize));
    // The metrics are those of the painter's current font, so they are taken anew after each
    // setFont.
    const QFontMetrics metrics = painter.fontMetrics();
    for (int shown = 0; shown < LineCount; ++shown) {
        const int top = form.top() + TitleHeight + LinesBelowTitle + shown * LineHeight;
        if (shown == line)
            painter.fillRect(QRect(form.left() + Padding / 2, top, form.width() - Padding, LineHeight - 4),
                             ChosenLineColour);
        // The bar is 4 shorter than the line, to leave a gap to the next; taking 2 off centres the
        // text in the bar.
        const int baseline = top + (LineHeight + metrics.ascent() - metrics.descent()) / 2 - 2;
        paintShadowedText(painter, QPoint(form.left() + Padding, baseline), QString::fromLatin1(LineLabels[shown]),
                          LabelColour);
        // A long name shows its end, where the typing goes on.
        const int room = form.right() - Padding - (form.left() + ValueColumn);
        // The room is 639 - 24 - 210 = 405, as QRect's right() is left + width - 1.
        const QString value = metrics.elidedText(valueText(Line(shown)), Qt::ElideLeft, room);
        paintShadowedText(painter, QPoint(form.left() + ValueColumn, baseline), value, ValueColour);
    }

    if (!message.isEmpty()) {
        painter.setFont(FieldScene::textFont(MessagePointSize));
        const int baseline = form.bottom() - Padding / 2;
        paintShadowedText(painter, QPoint(form.left() + Padding, baseline), message, MessageColour);
    }
}
