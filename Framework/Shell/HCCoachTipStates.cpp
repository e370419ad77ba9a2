/*
 * Finds, checks and evaluates the property list that says which coach-tip set fits the workspace.
 * A layout's display name leads to a file in the main bundle, which is accepted only if every
 * state in it is well formed. Selection then goes through the accepted states in order, resolves
 * each condition's object through the current workspace and takes the first state whose conditions
 * all hold. Selection relies on the earlier validation: it parses predicate formats again without
 * catching exceptions, leaving those to its caller.
 */
#include "Framework/Shell/HCCoachTipStates.h"

#include "Framework/Shell/HCCoachTipWorkspace.h"
#include "Framework/Shell/Internal/HCCoachTipTrace.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/FileIO.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Path.h"
#include "Platform/Foundation/Predicate.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Window.h"

#include <algorithm>
#include <deque>
#include <string_view>
#include <vector>

using plat::Value;

namespace {

// Validation messages, the newest first: a failed condition or state puts its index and its
// word in front of the reasons gathered for it.
using Messages = std::deque<std::string>;

enum class Kind { String, Array };

std::string kindName(Kind kind)
{
    return kind == Kind::String ? std::string(Value::typeName(Value::Type::String))
                                : std::string(Value::typeName(Value::Type::Array));
}

std::string kindOf(const Value& value)
{
    // An object is named by its class, which tells the reader of the trace more than the general
    // value type would.
    if (const plat::Object* object = value.objectIf())
        return object->className();
    return std::string(Value::typeName(value.type()));
}

// A state or condition that is no dictionary reads as one without keys, so its missing keys are
// what the trace reports.
bool checkKey(const Value& dictionary, std::string_view key, Kind kind, Messages& messages)
{
    const Value* value = dictionary.find(key);
    // The checks go from missing to wrong type to empty and stop at the first failure, so a key
    // adds at most one message.
    if (!value) {
        messages.push_front(plat::format("missing key '%@'", key));
        return false;
    }
    if (kind == Kind::String ? !value->isString() : !value->isArray()) {
        messages.push_front(
            plat::format("wrong value type (%@ instead of %@) for key '%@'", kindOf(*value), kindName(kind), key));
        return false;
    }
    // Only strings have to be non-empty. An empty "Conditions" array passes, and such a state fits
    // whenever it is reached.
    if (kind == Kind::String && value->stringIf()->empty()) {
        messages.push_front(plat::format("missing value for key '%@'", key));
        return false;
    }
    return true;
}

bool parses(const Value* format)
{
    if (!format || !format->isString())
        return false;
    // The predicate is built only to see whether that raises; the result is thrown away and built
    // again at evaluation.
    try {
        plat::Predicate::predicateWithFormat(*format->stringIf());
        return true;
    } catch (const plat::Exception&) {
        return false;
    }
}

bool checkCondition(const Value& condition, Messages& messages)
{
    // Each result is stored before they are combined, so a bad path does not keep the format from
    // being checked and all reasons reach the trace.
    bool pathIsValid = checkKey(condition, "PredicateObjectPath", Kind::String, messages);
    bool formatIsValid = checkKey(condition, "PredicateFormat", Kind::String, messages);
    // Parsed whatever the key check found, so a missing or empty format also says it is invalid.
    const Value* format = condition.find("PredicateFormat");
    bool formatParses = parses(format);
    if (!formatParses)
        messages.push_front(plat::format("invalid predicate '%@'", format ? *format : Value()));
    return pathIsValid && formatIsValid && formatParses;
}

void putIndexInFront(Messages& messages, const char* word, std::size_t index)
{
    // The index goes in first so that the word ends up before it. A failure in the third condition
    // of the first state reads "state #0, condition #2," followed by its reasons.
    messages.push_front(plat::format("#%lu,", index));
    messages.push_front(word);
}

// Names the modules from the key window's active one up to its root, outermost first.
std::string activeModulePath(HCCoachTipWorkspace* workspace)
{
    std::vector<std::string> names;
    if (workspace) {
        // The walk ends at the module that has no supermodule.
        for (plat::Ref<plat::Object> module = workspace->keyWindowActiveModule(); module;
             module = workspace->supermoduleOfModule(*module)) {
            std::string identifier = workspace->identifierOfModule(*module);
            // A module without an identifier is shown by its description, so the path keeps all
            // its levels.
            names.push_back(identifier.empty() ? module->description() : identifier);
        }
    }
    std::string path;
    // The names were gathered from the inside out, so they are joined in reverse: C, B, A gives
    // "A/B/C". The leading slash comes from the caller's format.
    for (auto name = names.rbegin(); name != names.rend(); ++name)
        path += (path.empty() ? "" : "/") + *name;
    return path;
}

std::string titleOf(const plat::Ref<plat::Window>& window)
{
    return window ? window->title() : "(null)";
}

void traceSituation(std::size_t count)
{
    hccoachtips::trace("*** Selecting from amongst %lu coach tip states:\n", count);
    // Uses the application only if it already exists, so tracing does not create one.
    plat::Ref<plat::Application> application = plat::Application::sharedIfExists();
    plat::Ref<plat::Window> key = application ? application->keyWindow() : nullptr;
    plat::Ref<plat::Window> main = application ? application->mainWindow() : nullptr;
    // This also covers neither window existing, as two null references are equal.
    if (key == main) {
        hccoachtips::trace("    (key/main  window = %@, title = '%@'):\n", key, titleOf(key));
    } else {
        hccoachtips::trace("    (key  window = %@, title = '%@'):\n", key, titleOf(key));
        hccoachtips::trace("    (main window = %@, title = '%@'):\n", main, titleOf(main));
    }
    hccoachtips::trace(
        "    (active module path in key window is /%@):\n", activeModulePath(HCCoachTipWorkspace::current().get()));
}

// The object a condition's path names: the module before the first ".", or what the key path
// after it reads on that module. A module not found gives nil.
Value objectAtPath(const std::string& path)
{
    // For "editor.selection.count" the module is "editor" and the key path "selection.count".
    // Without a dot, substr takes the whole string as the identifier.
    std::size_t dot = path.find('.');
    const auto& workspace = HCCoachTipWorkspace::current();
    plat::Ref<plat::Object> module = workspace ? workspace->moduleWithIdentifier(path.substr(0, dot)) : nullptr;
    if (!module)
        return {};
    // A trailing dot leaves no key path, so "editor." names the module itself.
    if (dot == std::string::npos || dot + 1 == path.size())
        return module;
    return module->valueForKeyPath(std::string_view(path).substr(dot + 1));
}

std::string objectPathOf(const Value& condition)
{
    return condition["PredicateObjectPath"].stringValue();
}

bool conditionHolds(const Value& condition)
{
    // A null object is still handed to the predicate, so a condition can test that a module or
    // value is absent.
    Value object = objectAtPath(objectPathOf(condition));
    return plat::Predicate::predicateWithFormat(condition["PredicateFormat"].stringValue())->evaluateWithObject(object);
}

} // namespace

std::optional<plat::Array> HCValidatedCoachTipStatesAtPath(const std::string& path)
{
    if (!plat::FileManager::defaultManager()->fileExistsAtPath(path)) {
        hccoachtips::trace("*** Unable to find coach tip states: '%@'\n", path);
        return std::nullopt;
    }
    // The size limit is passed to the read; a failed read and an unreadable property list both end
    // in the trace below.
    std::optional<plat::Data> bytes = plat::readFileContents(path, HCCoachTipStatesMaximumFileBytes);
    std::optional<Value> root = bytes ? plat::PropertyList::read(*bytes) : std::nullopt;
    if (!root || !root->isArray()) {
        hccoachtips::trace("*** Unable to load coach tip states: '%@'\n", path);
        return std::nullopt;
    }

    const plat::Array& states = *root->arrayIf();
    Messages messages;
    bool valid = true;
    // Stops after the first invalid state, so the message describes one state and one invalid
    // state rejects the whole file.
    for (std::size_t i = 0; i < states.size() && valid; ++i) {
        const Value& state = states[i];
        bool setIsValid = checkKey(state, "CoachTipSet", Kind::String, messages);
        bool conditionsAreValid = checkKey(state, "Conditions", Kind::Array, messages);
        // The elements are read only once the key is known to hold an array.
        if (conditionsAreValid) {
            const plat::Array& conditions = state["Conditions"].arrayValue();
            for (std::size_t j = 0; j < conditions.size(); ++j) {
                if (!checkCondition(conditions[j], messages)) {
                    putIndexInFront(messages, "condition", j);
                    conditionsAreValid = false;
                    break;
                }
            }
        }
        if (!setIsValid || !conditionsAreValid) {
            putIndexInFront(messages, "state", i);
            valid = false;
        }
    }
    if (!messages.empty()) {
        std::string joined;
        for (const std::string& message : messages)
            joined += (joined.empty() ? "" : " ") + message;
        hccoachtips::trace("*** Invalid coach tip states: '%@'\n   %@\n", path, joined);
    }
    if (!valid)
        return std::nullopt;
    // Moves the array out of root, which the reference named states still refers to, so neither
    // may be read after this.
    return std::move(*root->arrayIf());
}

std::optional<std::string> HCCoachTipStatesPathForLayout(const plat::Ref<plat::Object>& layout)
{
    std::vector<std::string> displayNames;
    if (const auto& workspace = HCCoachTipWorkspace::current(); workspace && layout) {
        // The layout's own name comes first and therefore wins over the name of the layout it is
        // derived from.
        displayNames.push_back(workspace->displayNameOfLayout(*layout));
        if (plat::Ref<plat::Object> source = workspace->sourceLayoutOfLayout(*layout))
            displayNames.push_back(workspace->displayNameOfLayout(*source));
    }
    plat::Ref<plat::Bundle> bundle = plat::Bundle::mainBundle();
    std::vector<std::string> lookedFor;
    for (const std::string& displayName : displayNames) {
        // A display name "Edit.layout" leads to the resource "Edit-CoachTipStates.plist".
        std::string name = plat::stringByDeletingPathExtension(displayName) + "-CoachTipStates";
        // Both layouts can give the same resource name; it is then looked up and reported once.
        if (displayName.empty() || std::find(lookedFor.begin(), lookedFor.end(), name) != lookedFor.end())
            continue;
        lookedFor.push_back(name);
        std::string path = bundle ? bundle->pathForResource(name, "plist") : std::string();
        if (!path.empty())
            return path;
    }
    // No usable display name means no resource name to report, so a null value is traced instead.
    if (lookedFor.empty())
        hccoachtips::trace("*** Unable to find coach tip states: '%@'\n", Value());
    for (const std::string& name : lookedFor)
        hccoachtips::trace("*** Unable to find coach tip states: '%@'\n", name);
    return std::nullopt;
}

std::string HCInferredCoachTipSet(const plat::Array* states, bool quiet)
{
    std::size_t count = states ? states->size() : 0;
    if (!quiet)
        traceSituation(count);
    std::string selected;
    for (std::size_t i = 0; i < count; ++i) {
        const Value& state = (*states)[i];
        const plat::Array& conditions = state["Conditions"].arrayValue();
        const Value& set = state["CoachTipSet"];
        std::size_t failed = 0;
        // Stops at the first condition that does not hold, leaving its index in failed: if the
        // second of three fails, failed is 1. Reaching the size means all held, which is also so
        // for an empty list. Later conditions are not evaluated, so cheap or guarding ones belong
        // first.
        while (failed < conditions.size() && conditionHolds(conditions[failed]))
            ++failed;
        if (failed == conditions.size()) {
            if (!quiet) {
                hccoachtips::trace("    state #%lu '%@' selected\n", i, set);
                for (std::size_t j = 0; j < conditions.size(); ++j) {
                    hccoachtips::trace("      condition #%lu, object=%@: %@\n", j, conditions[j]["PredicateObjectPath"],
                        conditions[j]["PredicateFormat"]);
                }
            }
            selected = set.isString() ? *set.stringIf() : std::string();
            // Later states are not looked at, so the order in the file is the order of preference.
            break;
        }
        if (!quiet) {
            // Here failed is below the size, so the index is in range.
            const Value& condition = conditions[failed];
            // The path is read a second time to tell a null object from a predicate that did not
            // hold. This happens only while tracing, so getters on the path can run more often
            // then.
            if (objectAtPath(objectPathOf(condition)).isNull()) {
                hccoachtips::trace("    state #%lu '%@' failed condition #%lu - object not found: %@\n", i, set, failed,
                    condition["PredicateObjectPath"]);
            } else {
                hccoachtips::trace("    state #%lu '%@' failed condition #%lu - object=%@: %@\n", i, set, failed,
                    condition["PredicateObjectPath"], condition["PredicateFormat"]);
            }
        }
    }
    if (!quiet && selected.empty())
        hccoachtips::trace("    no state selected\n");
    return selected;
}
