/*
 * timed_symmetry.h - the run-time check that digit values behave alike
 * (symmetry.h) on the timed search's symbolic states.
 *
 * The states are sampled as the explicit search's are (symmetrySampled:
 * every one up to SYMMETRY_SAMPLE, else that many spread evenly over the
 * order found); each is tried at one point of its set advanced by the
 * first spacing range, its first part's highest point (every running timer
 * at its largest age there), at the ordinary count (timed_pass.h). Every
 * swap of two searched digit values and every key of the search is run on
 * the state and on its swap, and a difference stops the check.
 */
#ifndef DOORLOCK_CHECK_TIMED_SYMMETRY_H
#define DOORLOCK_CHECK_TIMED_SYMMETRY_H

#include "symmetry.h"
#include "timed_pass.h"
#include "zones.h"

/* Runs the check on the searched states; a difference stops the check (checkFault). */
SymmetryFigures checkTimedDigitSymmetry(const TimedPassContext &context, const ZoneStore &store);

#endif
