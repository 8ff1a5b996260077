// How a face gets a plug-in instance and describes the product: the product's factory, under the
// module's creation lock, and its description.
#pragma once

#include "RecursiveLock.h"

class IHostServices;
class IPluginBase;

// Instances of one module are built one at a time, whichever face builds them.
RecursiveLock& CreationLock();

// The product's instance for a face of any format, talking to `host` (which must outlive it).
// Defined by the product. Throws std::bad_alloc when memory cannot be had. Call it with
// CreationLock held, on the host main thread.
IPluginBase* CreatePluginInstance(IHostServices& host);
// CreatePluginInstance under CreationLock: how a face builds its instance. Inline, so that the
// framework library itself needs nothing of the product.
inline IPluginBase* BuildPluginInstance(IHostServices& host) {
    LockGuard hold(CreationLock());
    return CreatePluginInstance(host);
}

// The product as a host lists it before any instance exists: fixed for the module's lifetime.
struct ProductDescription {
    const char* id; // reverse domain name, never changed: hosts key sessions and presets on it
    const char* name;
    const char* vendor;
    const char* url;
    const char* description;
    bool isInstrument;
};
// Defined by the product; any thread.
const ProductDescription& DescribeProduct();
// The editor section parameter `index` sits in ("Oscillator 1", "Filter", ...), for hosts that
// group parameters; "" outside 0..count-1. Defined by the product; any thread.
const char* ParamSection(int index);
