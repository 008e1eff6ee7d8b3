/*
 * digit_premise.h - the premise that lets a few digit values stand for ten,
 * read from the system's sources: the system treats every digit value
 * alike.
 *
 * A digit value is a password digit (the registry's digit variables), the
 * code a digit key gives (INPUT_0 + the key's index, in a loop over the ten
 * digit keys), and anything they are copied into: a variable assigned one,
 * a parameter given one at any call, a function that returns one. The scan
 * follows them across the sources until nothing new is found. A digit value
 * may only be
 *   - copied: "X = D;", given to a function of the system, returned, or
 *     written out by printf (the panel shows the password);
 *   - compared for equality (== or !=) with another digit value, with -1
 *     (the unset digit) or with a code that is no digit (another key's code),
 *     also as the subject of a switch whose cases are all such codes;
 *   - range-tested as "D >= INPUT_0 && D <= INPUT_9", which tells a digit
 *     key from another key;
 *   - assigned a digit value, -1 or a code that is no digit.
 * Anything else is refused naming file and line: an ordered comparison,
 * arithmetic, use as an index or as a truth value, a comparison with a
 * particular digit, passing to a function outside the system.
 *
 * The digit keys themselves are numbered by an index 0 to 9: a loop
 * "for (int K = 0; K < 10; K++)" visits all ten alike, and in it K is only
 * turned into the key's code (KEYCODE_0 + K), its digit value (INPUT_0 + K)
 * or its entry in a table of the ten (T[K]). The digit codes INPUT_0 to
 * INPUT_9 and KEYCODE_0 appear nowhere else (but the range test and the
 * declarations), and each digit key's level num_0 to num_9 is named alone
 * only where it is declared, set to a constant, or listed by its address.
 *
 * What a token scan cannot see (a digit reached through a pointer, a key
 * level written for one key only) the run-time check of the renamings
 * catches (symmetry.h). Building doorlock-check runs this scan
 * (digit_premise_main.cpp).
 */
#ifndef DOORLOCK_CHECK_DIGIT_PREMISE_H
#define DOORLOCK_CHECK_DIGIT_PREMISE_H

#include "source_tokens.h"

#include <string>
#include <vector>

/* The names the scan starts from: the system's own, from the registry. */
struct DigitVocabulary {
    std::vector<std::string> digitVariables; /* the password digits' variable ("password") */
    std::vector<std::string> digitCodes;     /* INPUT_0 to INPUT_9, in digit order */
    std::vector<std::string> otherCodes;     /* every code that is no digit: other keys, states, commands */
    std::vector<std::string> keyLevels;      /* num_0 to num_9, in digit order */
    std::string firstKeyCode;                /* KEYCODE_0: the key code of digit key 0 */
};

/*
 * The system's names: the registry's digit variables and codes, the digit
 * keys' levels num_0 to num_9 (as the registry names them) and KEYCODE_0.
 */
DigitVocabulary digitVocabularyFromRegistry();

/* A use of a digit value the premise does not allow. */
struct DigitBreak {
    std::string file;
    int line;
    std::string what;
};

/* Scans the sources together (a digit value crosses files through calls); the breaks in file and line order. */
std::vector<DigitBreak> digitPremiseScan(const std::vector<SourceFile> &sources, const DigitVocabulary &vocabulary);

#endif
