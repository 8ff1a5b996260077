// The module's creation lock, shared by every face.
#include "PluginInstance.h"

RecursiveLock& CreationLock() {
    // Built on first use; the language makes that safe against two threads arriving at once.
    static RecursiveLock lock;
    return lock;
}
