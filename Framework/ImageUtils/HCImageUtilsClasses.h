#pragma once

/// Sets the archive versions of the gradient classes (stops 1, evaluator 2) and registers the
/// archivable classes of the PSD image import with the class registry. Called once at start-up;
/// repeating it is harmless.
void registerImageUtilsClasses();

/// The versions alone; the gradient classes set them when first made.
void psdSetGradientClassVersions();
