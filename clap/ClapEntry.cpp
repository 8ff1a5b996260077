// The module's one export, clap_entry: its factory lists the product's one plug-in and builds
// instances of it.
#include "ClapAbi.h"
#include "ClapPlugin.h"
#include "PluginInstance.h"

#include <cstring>
#include <new>

#if defined(_WIN32)
#define KOLVANE_EXPORT __declspec(dllexport)
#else
#define KOLVANE_EXPORT __attribute__((visibility("default")))
#endif

namespace {
const char* const kInstrumentFeatures[] = {"instrument", "synthesizer", "stereo", nullptr};
const char* const kEffectFeatures[] = {"audio-effect", "stereo", nullptr};

const clap_plugin_descriptor& Descriptor() {
    static const clap_plugin_descriptor descriptor = [] {
        const ProductDescription& product = DescribeProduct();
        clap_plugin_descriptor d = {};
        d.version = kClapVersion;
        d.id = product.id;
        d.name = product.name;
        d.vendor = product.vendor;
        d.url = product.url;
        d.manual_url = "";
        d.support_url = "";
        d.version_text = KOLVANE_VERSION;
        d.description = product.description;
        d.features = product.isInstrument ? kInstrumentFeatures : kEffectFeatures;
        return d;
    }();
    return descriptor;
}

const clap_plugin_factory kFactory = {
    [](const clap_plugin_factory*) { return 1u; },
    [](const clap_plugin_factory*, uint32_t index) { return index == 0 ? &Descriptor() : nullptr; },
    [](const clap_plugin_factory*, const clap_host* host, const char* id) -> const clap_plugin* {
        if (!host || !id || std::strcmp(id, Descriptor().id) != 0) return nullptr;
        try {
            return (new ClapPlugin(host, &Descriptor()))->Record();
        } catch (const std::bad_alloc&) {
            return nullptr; // the host reports a plug-in it could not create
        }
    },
};
} // namespace

extern "C" KOLVANE_EXPORT const clap_plugin_entry clap_entry = {
    kClapVersion,
    // Nothing to set up or tear down: each instance builds what it needs, so hosts may init and
    // deinit as often as they like.
    [](const char*) { return true; },
    [] {},
    [](const char* id) -> const void* {
        return id && std::strcmp(id, CLAP_PLUGIN_FACTORY_ID) == 0 ? &kFactory : nullptr;
    },
};
