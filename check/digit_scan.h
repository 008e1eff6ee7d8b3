/*
 * digit_scan.h - what the scan of the digit premise (digit_premise.h) found
 * in the sources a checker is built from. The build writes the one
 * definition of DIGIT_SCAN for each checker (doorlock-check-digits, from
 * the very copy of the system that checker links): a checker is not
 * linked without it, so none can claim a scan that did not run on its own
 * sources. The report reads it to say whether the digit values not
 * searched are covered.
 */
#ifndef DOORLOCK_CHECK_DIGIT_SCAN_H
#define DOORLOCK_CHECK_DIGIT_SCAN_H

enum DigitScanVerdict {
    DIGIT_SCAN_HOLDS,  /* every digit value is treated alike */
    DIGIT_SCAN_REFUSED /* a line breaks the premise (refusal), and the build was told to go on */
};

struct DigitScan {
    int verdict;         /* a DigitScanVerdict */
    const char *refusal; /* with DIGIT_SCAN_REFUSED: "FILE:LINE: what", the first line refused; else "" */
};

extern const DigitScan DIGIT_SCAN;

#endif
