#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Forward.h"
#include "Platform/Graphics/Color.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace swatches {

/// One sheet of named colour swatches: each colour on a chequerboard (so transparency shows) with
/// its name and sRGB value beside it, in columns, on the professional dark background. Colours are
/// asked of `lookup` by name (a catalogue's accessors or `colorWithName`). Null for no names.
plat::Ref<plat::Bitmap> renderColorSheet(std::string_view title, std::span<const std::string_view> names,
    const std::function<plat::Ref<plat::Color>(std::string_view)>& lookup);

/// The framework's cursors, each enlarged four times on light and on dark ground with its hot
/// spot marked and its name below.
plat::Ref<plat::Bitmap> renderCursorSheet();

/// Writes HCColor.png, VQColor.png, THQColor.png and Cursors.png into `folder` (which must exist),
/// from the framework's catalogues as the running process resolves them. `written` receives the
/// paths; false with an error at the first sheet that cannot be written.
[[nodiscard]] bool writeSwatchSheets(
    const std::string& folder, std::vector<std::string>* written = nullptr, plat::Error* error = nullptr);

} // namespace swatches
