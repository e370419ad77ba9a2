#pragma once

#include "Platform/Foundation/KeyValueObserving.h"
#include "Platform/Foundation/Object.h"

#include <memory>
#include <string>
#include <vector>

namespace plat {

namespace detail {

    // One registration for a key path. Segment i observes keys[i] on the object reached by the
    // first i keys; when an intermediate value changes, the segments after it move to the new object.
    struct KeyValueObservation {
        Weak<Object> root;
        std::string keyPath;
        std::vector<std::string> keys;
        KeyValueObservingOptions options {};
        void* context {};
        Weak<Object> observer;
        const Object* observerIdentity {};
        KeyValueObserverCallback callback;
        std::vector<Weak<Object>> segmentObjects;
        std::vector<Value> pendingOldValues;
        bool active { true };
    };

    struct ObservationInfo {
        struct Entry {
            std::shared_ptr<KeyValueObservation> observation;
            std::size_t segment {};
        };
        std::vector<Entry> entries;
        /// The bindings of the object, one per name; they end with it.
        std::vector<Ref<Binding>> bindings;

        static ObservationInfo& of(Object& object)
        {
            if (!object.m_observationInfo)
                object.m_observationInfo = std::make_unique<ObservationInfo>();
            return *object.m_observationInfo;
        }
        static ObservationInfo* existing(const Object& object) { return object.m_observationInfo.get(); }
    };

} // namespace detail

} // namespace plat
