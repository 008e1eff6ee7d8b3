/*
 * tokens.cpp - the reader of a requirements file's tokens and the form of
 * its error messages; see tokens.h.
 */
#include "tokens.h"

#include "../../sim/scenario.h"
#include "../../tables/limits.h"

#include <algorithm>

namespace {

bool isWordByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

/* The length of the digits in content from at, then the byte after them being `close`; 0 otherwise. */
size_t digitsThen(const std::string &content, size_t at, char close)
{
    size_t end = at;
    while (end < content.size() && isDigit(content[end])) {
        end++;
    }
    return end > at && end < content.size() && content[end] == close ? end - at : 0;
}

/*
 * The length of the token at content[at], 0 for none. A word takes an index
 * joined to it ("password[3]"); a number takes a fraction joined to it
 * ("3.5"), so that the parser can say it is no whole number.
 */
size_t tokenLength(const std::string &content, size_t at, int &kind)
{
    const char c = content[at];
    const char next = at + 1 < content.size() ? content[at + 1] : '\0';
    kind = TOKEN_SIGN;
    if (isWordByte(c)) {
        kind = TOKEN_WORD;
        size_t end = at;
        while (end < content.size() && isWordByte(content[end])) {
            end++;
        }
        const bool number =
            std::all_of(content.begin() + static_cast<long>(at), content.begin() + static_cast<long>(end), isDigit);
        if (end < content.size() && content[end] == '[' && !number) {
            const size_t digits = digitsThen(content, end + 1, ']');
            end += digits > 0 ? digits + 2 : 0;
        } else if (number && end + 1 < content.size() && content[end] == '.' && isDigit(content[end + 1])) {
            end++;
            while (end < content.size() && isDigit(content[end])) {
                end++;
            }
        }
        return end - at;
    }
    if ((c == '!' || c == '<' || c == '>') && next == '=') {
        return 2;
    }
    const char signs[] = "[](),.:=<>";
    return c != 0 && std::find(signs, signs + sizeof signs - 1, c) != signs + sizeof signs - 1 ? 1 : 0;
}

/* The fault of a character no token takes, at content[at]. */
std::string unexpectedCharacter(const std::string &content, size_t at)
{
    uint32_t code = 0;
    const size_t length = std::max<size_t>(1, utf8Sequence(content, at, code));
    return "unexpected character '" + scenarioShown(content.substr(at, length), SCENARIO_WORD_SHOWN) + "'";
}

/* Where the reader is: the paragraph, and whether a space came before the next token. */
struct Reader {
    TokenList &list;
    int paragraph;
    bool tokensInParagraph;
    bool spaceBefore;
};

void readerFault(Reader &r, const TextPlace &place, const std::string &what)
{
    Token token;
    token.kind = TOKEN_FAULT;
    token.place = place;
    token.paragraph = r.paragraph;
    r.list.tokens.push_back(token);
    r.list.fault = what;
}

/* Reads the tokens of one line's content (its comment cut off); false at a fault. */
bool readLine(Reader &r, const std::string &content, size_t lineOffset, int line)
{
    size_t at = 0;
    while (at < content.size()) {
        if (content[at] == ' ' || content[at] == '\t') {
            r.spaceBefore = true;
            at++;
            continue;
        }
        TextPlace place;
        place.offset = lineOffset + at;
        place.line = line;
        place.column = static_cast<int>(at) + 1; /* all ASCII up to here: a byte is a character */
        int kind = TOKEN_SIGN;
        const size_t length = tokenLength(content, at, kind);
        if (length == 0) {
            readerFault(r, place, unexpectedCharacter(content, at));
            return false;
        }
        Token token;
        token.kind = kind;
        token.text = content.substr(at, length);
        token.place = place;
        token.paragraph = r.paragraph;
        token.spaceBefore = r.spaceBefore;
        r.list.tokens.push_back(token);
        r.tokensInParagraph = true;
        r.spaceBefore = false;
        at += length;
    }
    r.spaceBefore = true;
    return true;
}

bool blank(const std::string &line)
{
    return std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t'; });
}

} // namespace

void readTokens(const std::string &text, TokenList &list)
{
    list = TokenList();
    Reader reader{list, 0, false, true};
    size_t begin = textFirstLine(text);
    int line = 0;
    while (begin < text.size()) {
        line++;
        TextLine at;
        std::string fault;
        if (!textLine(text, begin, "the file", at, fault)) {
            TextPlace place;
            place.offset = begin;
            place.line = line;
            readerFault(reader, place, fault);
            return;
        }
        std::string content = text.substr(begin, at.length);
        if (blank(content)) {
            reader.paragraph += reader.tokensInParagraph ? 1 : 0;
            reader.tokensInParagraph = false;
        }
        const size_t comment = content.find('#');
        if (comment != std::string::npos) {
            content.erase(comment);
        }
        if (!readLine(reader, content, begin, line)) {
            return;
        }
        begin = at.next;
    }
    Token token;
    token.place.offset = text.size();
    token.place.line = line + 1;
    token.paragraph = reader.paragraph + 1;
    list.tokens.push_back(token);
}

TextPlace placeAfter(const Token &token)
{
    TextPlace place = token.place;
    place.offset += token.text.size();
    place.column += static_cast<int>(token.text.size());
    return place;
}

std::string tokensText(const std::vector<Token> &tokens, size_t first, size_t last)
{
    std::string text;
    for (size_t i = first; i <= last && i < tokens.size(); i++) {
        if (i > first && tokens[i].spaceBefore) {
            text += ' ';
        }
        text += tokens[i].text;
    }
    return text;
}

std::string placeError(const std::string &text, const std::string &fileName, const TextPlace &place,
                       const std::string &what)
{
    const size_t offset = std::min(place.offset, text.size());
    size_t begin = offset == 0 ? 0 : text.rfind('\n', offset - 1);
    begin = begin == std::string::npos || offset == 0 ? 0 : begin + 1;
    if (begin == 0) {
        begin = textFirstLine(text);
    }
    size_t end = text.find('\n', begin);
    end = end == std::string::npos ? text.size() : end;
    if (end > begin && text[end - 1] == '\r') {
        end--;
    }
    /* A long line is shown in part: from at most 60 bytes before the place (all ASCII), at most 160 bytes. */
    const size_t from = std::max(begin, std::min(offset, end) >= begin + 60 ? std::min(offset, end) - 60 : begin);
    const std::string lead = from > begin ? "..." : "";
    const std::string line = lead + scenarioShown(text.substr(from, std::min<size_t>(end - from, 161)), 160);
    /* The caret stands under the place: the shown width of the line up to it (ASCII, tabs shown as \t). */
    const std::string before = lead + scenarioShown(text.substr(from, std::min(offset, end) - from), 160);
    std::string message = fileName + ":" + std::to_string(place.line) + ":" + std::to_string(place.column) +
                          ": error: " + what + "\n    " + line + "\n    " + std::string(before.size(), ' ') + "^";
    return message;
}
