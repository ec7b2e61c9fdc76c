// The sound project's settings object, which the sound front end loads when a phase starts,
// written on a test disc as "data/sound/40000000.bao" (a disc without it starts without sound).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tools/lib/event_list_writer.h"
#include "tools/lib/sound_objects.h"

template <class Disc>
void WriteSoundProject(Disc& disc) {
    namespace so = sound_objects;
    const so::Bytes image = so::Bao(so::kProjectKind, so::ProjectBody(so::Project()));
    disc.Write("data/sound/" + so::FileName(so::kProjectId), std::string(image.begin(), image.end()));
}

// The list at listPath of the names numbered as NumberedEvents numbers them, each a play event
// of a silence of its own (resource 0x2000000N for event 0x1000000N, the list's one dependency),
// with the project: every event loads and plays on the sound front end.
template <class Disc>
void WriteSoundEvents(Disc& disc, const std::string& listPath, const std::vector<std::string>& names) {
    namespace so = sound_objects;
    auto write = [&disc](uint32_t id, uint32_t kind, const so::Bytes& body) {
        const so::Bytes image = so::Bao(kind, body);
        disc.Write("data/sound/" + so::FileName(id), std::string(image.begin(), image.end()));
    };
    std::vector<EventListEntry> events = NumberedEvents(names);
    for (EventListEntry& e : events) {
        const uint32_t resource = so::kResourceKind | (e.id & 0x0FFFFFFFu);
        e.dependencies = {resource};
        write(resource, so::kResourceKind, so::ResourceBody(so::SilenceResource(resource, 1.0f)));
        write(e.id, so::kEventKind, so::EventBody(so::PlayEvent(e.id & 0x0FFFFFFFu, resource)));
    }
    std::vector<uint8_t> bytes;
    std::string error;
    if (BuildEventList(events, bytes, error)) disc.Write(listPath, std::string(bytes.begin(), bytes.end()));
    WriteSoundProject(disc);
}
