/*
 * Takes both help requests and does nothing with them yet.
 */
#include "AppSeamsUnit.h"

void ShowHelpContextSeam(const QString &, int) { }

void ShowHelpKeywordSeam(const QString &, const QString &) { }
