#pragma once

#include <QString>
#include <QStringView>

// Text rules the whole client shares.
namespace TextRules {

// A space or a tab: the horizontal tab and every Unicode space separator (the
// no-break and the ideographic space included). Line breaks are not spaces here.
bool isSpaceOrTab(QChar c);

// The text without spaces and tabs at either end; line breaks stay (unlike
// QString::trimmed(), which removes them too).
QStringView trimSpaces(QStringView text);
QString trimSpaces(const QString &text);

// Lengths and cuts of text as the user sees it count grapheme clusters, so a
// cut never splits a surrogate pair or a combining sequence.
qsizetype graphemeCount(const QString &text);
// The first `count` grapheme clusters of the text.
QString leftGraphemes(const QString &text, qsizetype count);
// The longest start of `text` whose UTF-8 form takes at most `bytes` bytes,
// cut between characters as the user sees them (a file name's limit is in
// bytes, and a character can take many).
QString leftUtf8Bytes(const QString &text, qsizetype bytes);

// Characters that have no place in a text from outside shown or saved by the
// client: control characters (Unicode category Cc: C0 and C1 controls, line
// breaks and tabs among them) and invisible format characters (Cf: bidi
// controls such as U+202E, which shows "A\u202Egnp.exe" as "Aexe.png", marks,
// isolates, zero-width characters, the byte order mark, tag characters).
bool isControlOrFormat(char32_t c);

// A line break: LF, CR, VT, FF, NEL, and the line and paragraph separators
// U+2028 and U+2029 (not controls, but they break a line where they are
// shown, and a text from a web page may hold them).
bool isLineBreak(char32_t c);

// What becomes of line breaks (isLineBreak; CR LF counts once) and tabs when
// control characters are dropped.
enum class LineBreaks {
    Drop, // they go like every other control character (a file name)
    Space, // each becomes a space, so words stay apart (a text of one line)
};

// The text without control and format characters (isControlOrFormat) and
// without line or paragraph separators, line breaks and tabs as `breaks` says.
QString withoutControls(QStringView text, LineBreaks breaks);

// The decimal text of a JSON number: an integral number as plain digits,
// without fraction or exponent, however large (1e20 gives 21 digits; the
// digits are the shortest that read back as the number); any other number in
// its shortest round-tripping form ("1.5", "1e-07").
QString numberText(double value);

}
