// Motion event tables of skeletal and morph motion files (ID 50): version 1 with instant events,
// version 2 with a start and an end time.
//
// Body: event count E, type count T, parameter count P (u32 each), T type names, P parameter
// texts (strings), then E records: v1 {time, type index, parameter index} (12 bytes), v2 {start
// time, end time, type index, parameter index} (16 bytes). Each event goes to the motion's event
// table under its type's name; a type the motion event manager does not know is registered first
// when either settings record given asks for it (autoRegisterEvents), and otherwise the table
// leaves the event out with its warning. Counts that cannot fit the bytes left end the load; an
// event whose type or parameter index is out of range is left out with a warning.
#pragma once

#include "animation/import/chunkprocessor.h"

namespace Kinema {

class ChunkProcessorMotionEventTableBase : public ChunkProcessor {
public:
    KINEMA_CHUNK_PROCESS_DECL;

protected:
    explicit ChunkProcessorMotionEventTableBase(unsigned int version)
        : ChunkProcessor(50, version, KIND_SKELETALMOTION | KIND_PMORPHMOTION) {}
};

class ChunkProcessorMotionEventTable : public ChunkProcessorMotionEventTableBase {
public:
    ChunkProcessorMotionEventTable() : ChunkProcessorMotionEventTableBase(1) {}
};

class ChunkProcessorMotionEventTable2 : public ChunkProcessorMotionEventTableBase {
public:
    ChunkProcessorMotionEventTable2() : ChunkProcessorMotionEventTableBase(2) {}
};

}  // namespace Kinema
