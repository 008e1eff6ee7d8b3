/*
 * tokens.h - the words and signs of a requirements file, for the parser
 * (parse.cpp), and the form of its error messages. The tokens are read
 * once, in file order; a fault the reader finds (a line or the file too
 * long, a character that no requirement uses) ends the list, so the parser
 * reports it only when nothing before it is wrong: the first fault in the
 * file is the one reported.
 */
#ifndef DOORLOCK_CHECK_REQUIREMENTS_TOKENS_H
#define DOORLOCK_CHECK_REQUIREMENTS_TOKENS_H

#include <stddef.h>

#include <string>
#include <vector>

enum TokenKind {
    TOKEN_WORD, /* letters, digits, '_' and '-', with an index such as "[3]" joined: password[3], -1, 200 */
    TOKEN_SIGN, /* [ ] ( ) , . : = != < <= > >= */
    TOKEN_END,  /* the end of the file */
    TOKEN_FAULT /* the reader's fault: TokenList::fault; nothing after it was read */
};

/* A place in the file: the byte offset, and the line and column (characters, from 1) people read. */
struct TextPlace {
    size_t offset = 0;
    int line = 1;
    int column = 1;
};

struct Token {
    int kind = TOKEN_END;
    std::string text;
    TextPlace place;
    int paragraph = 0;        /* paragraphs are numbered from 0, a blank line starting the next */
    bool spaceBefore = false; /* space, a line end or a comment between it and the token before */
};

struct TokenList {
    std::vector<Token> tokens; /* the last one is TOKEN_END or TOKEN_FAULT */
    std::string fault;         /* TOKEN_FAULT: what is wrong where it stands */
};

/* Reads every token of text, up to the first fault. */
void readTokens(const std::string &text, TokenList &list);

/* The place just after a token, where something missing after it would be. */
TextPlace placeAfter(const Token &token);

/* The tokens from first to last, both included, as one line: one space where the file had any. */
std::string tokensText(const std::vector<Token> &tokens, size_t first, size_t last);

/*
 * "FILE:LINE:COLUMN: error: WHAT", then the line of text holding the place
 * (shown escaped, as the scenario parser's messages show words), then a
 * caret under the place.
 */
std::string placeError(const std::string &text, const std::string &fileName, const TextPlace &place,
                       const std::string &what);

#endif
