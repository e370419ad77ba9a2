/*
 * Compares two slices' metrics, stopping at the first differing pair.
 */
#include "Framework/Core/QSIMetrics.h"

bool QSIEqualMetrics(QSIMetrics a, QSIMetrics b)
{
    return a.leftBottomInsets == b.leftBottomInsets && a.rightTopInsets == b.rightTopInsets
        && a.middleSize == b.middleSize;
}
