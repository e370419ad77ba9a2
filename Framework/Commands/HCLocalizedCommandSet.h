#pragma once

#include "Framework/Commands/HCCommandSet.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// A command set the host ships: one file per localization of the host's bundle, of which the
/// current localization's is in use. Never editable; the editor edits a copy.
class HCLocalizedCommandSet : public HCCommandSet {
    PLAT_OBJECT(HCLocalizedCommandSet, HCCommandSet)
public:
    /// The set of which `path` is one localization's file; it knows the files of every
    /// localization of the host bundle that has one by that name.
    static plat::Ref<HCLocalizedCommandSet> create(std::string path);

    bool isEditable() const override { return false; }
    /// True for the file of any of its localizations.
    bool _hasCommandSetAtPath(std::string_view path) const override;

    const std::optional<std::string>& currentLocalization() const { return m_currentLocalization; }
    /// Switches to another localization's file, read on next use; nothing for the current one or
    /// a localization without a file.
    void setCurrentLocalization(std::string_view localization);
    /// The localizations the user's preferred languages lead to, in that order: a language that
    /// is itself a localization name, or whose English name is ("fr" finds "French").
    std::vector<std::string> localizations() const;
    /// Localization name to the full path of its file.
    const std::map<std::string, std::string, std::less<>>& _localizationPaths() const { return m_localizationPaths; }

protected:
    explicit HCLocalizedCommandSet(std::string path)
        : HCCommandSet(std::move(path))
    {
    }

private:
    void findLocalizations();

    std::map<std::string, std::string, std::less<>> m_localizationPaths;
    std::optional<std::string> m_currentLocalization;
};
