/*
 * Runs the import's start-up registration in one pass: gradient versions, then the stop classes,
 * the evaluator and the image representation.
 */
#include "Framework/ImageUtils/HCImageUtilsClasses.h"

#include "Framework/ImageUtils/HCCGImageRep.h"
#include "Framework/ImageUtils/HCPSDGradientEvaluator.h"
#include "Platform/Foundation/Class.h"

void registerImageUtilsClasses()
{
    // Comes first so that the gradient classes already carry their archive versions when the lines
    // below enter them in the registry.
    psdSetGradientClassVersions();
    plat::ClassRegistry::registerClass(HCPSDGradientStop::staticClass());
    plat::ClassRegistry::registerClass(HCPSDGradientColorStop::staticClass());
    plat::ClassRegistry::registerClass(HCPSDGradientDoubleColorStop::staticClass());
    plat::ClassRegistry::registerClass(HCPSDGradientOpacityStop::staticClass());
    plat::ClassRegistry::registerClass(HCPSDGradientDoubleOpacityStop::staticClass());
    plat::ClassRegistry::registerClass(HCPSDGradientEvaluator::staticClass());
    plat::ClassRegistry::registerClass(HCCGImageRep::staticClass());
}
