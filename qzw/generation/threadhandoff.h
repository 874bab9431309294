#pragma once

// Marks the hand-over of a worker's results to the thread that waited for its end. Qt's own
// thread wait is invisible to a ThreadSanitizer build against an uninstrumented Qt; these
// marks state the order the wait guarantees. They compile to nothing otherwise.

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void *addr);
extern "C" void __tsan_release(void *addr);
// Worker: everything written so far is handed over at the marker.
inline void threadHandOff(const void *marker)
{
    __tsan_release(const_cast<void *>(marker));
}
// Waiting thread, after the worker has ended: takes over what was handed over.
inline void threadTakeOver(const void *marker)
{
    __tsan_acquire(const_cast<void *>(marker));
}
#else
inline void threadHandOff(const void *) {}
inline void threadTakeOver(const void *) {}
#endif
