// Families of type records over data of their own, for tests of the menu engine's type registry
// and of walks over type trees: every test resolves a fresh family.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "menu_engine/core/objecttype.h"

namespace menutest {

// A record over data of its own, so that every test resolves a fresh family. It counts the
// reads of its data, which tells whether a kind test walked through it.
class TestRecord : public sorvo::BaseObject::ObjectTypeInfo {
public:
    TestRecord(const char* name, const std::vector<const TestRecord*>& parents, bool isTemplate) : m_name(name) {
        for (size_t i = 0; i < parents.size(); ++i) m_tags[i] = sorvo::ObjectTypeTag(parents[i]);
        m_data = sorvo::ObjectTypeData{m_name.c_str(), m_tags, nullptr, m_siblings,
                                       static_cast<unsigned char>(parents.size()), 0, 0, isTemplate, 0};
    }
    const sorvo::ObjectTypeData& GetData() const override {
        ++m_reads;
        return m_data;
    }
    sorvo::ObjectTypeData& GetMutableData() const override { return m_data; }
    int Reads() const { return m_reads; }

private:
    std::string m_name;
    sorvo::ObjectTypeTag m_tags[4];
    const sorvo::BaseObject::ObjectTypeInfo* m_siblings[4] = {};
    mutable sorvo::ObjectTypeData m_data;
    mutable int m_reads = 0;
};

// A family of records: "BaseObject" (the registry's root) and the classes of the rows.
class Family {
public:
    struct Row {
        const char* name;
        std::vector<const char*> parents;
        bool isTemplate;
    };
    explicit Family(const std::vector<Row>& rows) {
        m_records.emplace_back("BaseObject", std::vector<const TestRecord*>{}, false);
        for (const Row& row : rows) {
            std::vector<const TestRecord*> parents;
            for (const char* parent : row.parents) parents.push_back(&(*this)[parent]);
            m_records.emplace_back(row.name, parents, row.isTemplate);
        }
    }
    const TestRecord& operator[](const std::string& name) const {
        for (const TestRecord& record : m_records)
            if (name == record.GetName()) return record;
        ADD_FAILURE() << "no record " << name;
        return m_records.front();
    }
    const TestRecord* Root() const { return &m_records.front(); }

private:
    std::deque<TestRecord> m_records;
};

// Widget-like tree: Object <- Widget <- Button <- Toggle; Object <- Text; Mixed has two bases.
inline const std::vector<Family::Row> kTree = {
    {"Object", {}, false},        {"Widget", {"Object"}, false}, {"Button", {"Widget"}, false},
    {"Toggle", {"Button"}, false}, {"Text", {"Object"}, false},   {"Mixed", {"Text", "Button"}, false},
    {"Value<int>", {}, true},
};

inline sorvo::ObjectTypeRegistry* MakeRegistry(const Family& family, const std::vector<const char*>& order) {
    auto* registry = new sorvo::ObjectTypeRegistry(family.Root());
    for (const char* name : order) registry->Register(&family[name]);
    return registry;
}

}  // namespace menutest
