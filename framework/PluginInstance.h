// How a face gets a plug-in instance: the product's factory, under the module's creation lock.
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
