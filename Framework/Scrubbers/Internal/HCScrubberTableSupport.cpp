#include "Framework/Scrubbers/Internal/HCScrubberTableSupport.h"

#include "Platform/UI/View.h"

// Until the platform has table views no view is one.
bool isTableView(const plat::View*)
{
    return false;
}

bool tableEditsCellWithFrame(const plat::View*, const plat::Rect&)
{
    return false;
}
