// The decoder against real runtime metadata: every *.scale file of the fixture folders decodes
// whole and matches its *.summary.json; files of another format version give the version message.
// Further folders of files in the same form: ZUVO_METADATA_FIXTURES=dir1:dir2 (':'-separated).
#include "platform/errors/errors.h"
#include "platform/json/json.h"
#include "platform/metadata/metadata_decoder.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <set>

namespace {

using namespace zuvo::platform;
using namespace zuvo::platform::metadata;
namespace fs = std::filesystem;

// One parameter of the suite: the path to check and the name under which its test is listed.
struct FixtureCase {
    fs::path scale;
    std::string name;
    /// A fixture folder that was asked for but does not exist.
    bool missingFolder = false;
};

// Gathers the parameters while the tests are being registered, when there is no running test to
// fail. A missing folder therefore becomes a case of its own, which fails later when it runs,
// instead of silently contributing no files.
std::vector<FixtureCase> _fixtureCases() {
    std::vector<fs::path> folders{zuvo::testing::sharedDir() / "fixtures" / "metadata"};
    if (const char* extra = std::getenv("ZUVO_METADATA_FIXTURES")) {
        std::string list(extra);
        size_t start = 0;
        // Splits the list at its colons. For "a:b" the first pass takes "a" and moves start to 2,
        // the second takes "b" and moves it to 4, beyond the size of 3, which ends the loop. Empty
        // pieces, as in "a::b" or an empty variable, are skipped.
        while (start <= list.size()) {
            // With no further colon, find returns npos, the largest size_t, and min turns that
            // into the end of the list.
            const size_t end = std::min(list.find(':', start), list.size());
            if (end > start) folders.emplace_back(list.substr(start, end - start));
            start = end + 1;
        }
    }
    std::vector<FixtureCase> cases;
    std::set<std::string> names;
    for (const fs::path& folder : folders) {
        if (!fs::is_directory(folder)) {
            // The number of cases so far goes into the name, so two missing folders do not get the
            // same one.
            cases.push_back({folder, "missing_folder_" + std::to_string(cases.size()), true});
            continue;
        }
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().extension() == ".scale") files.push_back(entry.path());
        }
        // A directory is iterated in no specified order. Sorting keeps the order of the cases
        // stable, and with it the choice of which of two clashing names gets the suffix.
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            // GoogleTest accepts only letters, digits and underscores in parameter names, so
            // "kusama-v14" becomes "kusama_v14". Different files can end up with one name, such as
            // "a-b" and "a_b" or the same file name in two folders; the later one gets underscores
            // appended until its name is free.
            std::string name;
            for (char c : file.stem().string()) name.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
            while (!names.insert(name).second) name += "_";
            cases.push_back({file, name});
        }
    }
    return cases;
}

// GoogleTest finds this function by argument-dependent lookup and uses it to show the path where
// it would otherwise print the struct's raw bytes.
void PrintTo(const FixtureCase& fixture, std::ostream* os) {
    *os << fixture.scale;
}

class MetadataFixture : public ::testing::TestWithParam<FixtureCase> {};

const json::Value* _member(const json::Value& object, std::string_view key) {
    return object.find(key);
}

// A function that returns a value cannot use the ASSERT macros, so a wrong type is recorded as a
// failure and counted as 0 to keep the null pointer from being used.
size_t _variantCount(const MetadataV14& m, TypeId id) {
    const auto* variants = m.variants(id);
    EXPECT_NE(variants, nullptr) << "type " << id << " is not a variant type";
    return variants == nullptr ? 0 : variants->size();
}

// Compares one pallet with its summary object, which must have at least name, index and constants,
// as these are dereferenced without a check. A failed ASSERT leaves only this function, so the
// caller goes on with the next pallet.
void _expectPallet(const MetadataV14& m, const Pallet& pallet, const json::Value& want) {
    SCOPED_TRACE("pallet " + pallet.name);
    EXPECT_EQ(pallet.name, want.find("name")->asString());
    EXPECT_EQ(pallet.index, want.find("index")->asInt());

    const json::Value* calls = _member(want, "calls");
    // Presence has to agree in both directions: a pallet without calls must have no such member in
    // the summary. Past this line, a non-null member also means that the optional may be
    // dereferenced.
    ASSERT_EQ(pallet.callType.has_value(), calls != nullptr);
    if (calls != nullptr) {
        const auto* variants = m.variants(*pallet.callType);
        ASSERT_NE(variants, nullptr);
        // Calls are matched by position, not by name, so the sizes must be equal before the loop
        // indexes both lists.
        ASSERT_EQ(variants->size(), calls->asList().size());
        for (size_t i = 0; i < variants->size(); ++i) {
            const json::Value& call = calls->asList()[i];
            EXPECT_EQ((*variants)[i].name, call.find("name")->asString());
            EXPECT_EQ((*variants)[i].index, call.find("index")->asInt());
            EXPECT_EQ((*variants)[i].fields.size(), static_cast<size_t>(call.find("fields")->asInt()));
        }
    }

    const json::Value* storage = _member(want, "storage");
    ASSERT_EQ(pallet.storage.has_value(), storage != nullptr);
    if (storage != nullptr) {
        EXPECT_EQ(pallet.storage->prefix, want.find("storagePrefix")->asString());
        const auto& entries = pallet.storage->entries;
        ASSERT_EQ(entries.size(), storage->asList().size());
        for (size_t i = 0; i < entries.size(); ++i) {
            const json::Value& entry = storage->asList()[i];
            EXPECT_EQ(entries[i].name, entry.find("name")->asString());
            EXPECT_EQ(entries[i].isMap() ? "map" : "plain", entry.find("kind")->asString());
            EXPECT_EQ(modifierName(entries[i].modifier), entry.find("modifier")->asString());
            // A plain entry leaves this list empty, so its summary must carry an empty hashers
            // list. The isMap check also keeps std::get from throwing on an entry of the other
            // kind.
            std::vector<std::string> hashers;
            if (entries[i].isMap()) {
                for (StorageHasher h : std::get<MapStorage>(entries[i].type).hashers) hashers.emplace_back(hasherName(h));
            }
            std::vector<std::string> wantHashers;
            for (const json::Value& h : entry.find("hashers")->asList()) wantHashers.push_back(h.asString());
            EXPECT_EQ(hashers, wantHashers) << entries[i].name;
        }
    }

    const json::Value* events = _member(want, "events");
    // For events, as for errors below, the summary holds only a count, so the variants' names and
    // indices are not compared.
    ASSERT_EQ(pallet.eventType.has_value(), events != nullptr);
    if (events != nullptr) {
        EXPECT_EQ(_variantCount(m, *pallet.eventType), static_cast<size_t>(events->asInt()));
    }

    const json::Value* errorsCount = _member(want, "errors");
    ASSERT_EQ(pallet.errorType.has_value(), errorsCount != nullptr);
    if (errorsCount != nullptr) {
        EXPECT_EQ(_variantCount(m, *pallet.errorType), static_cast<size_t>(errorsCount->asInt()));
    }

    EXPECT_EQ(pallet.constants.size(), static_cast<size_t>(want.find("constants")->asInt()));
}

TEST_P(MetadataFixture, DecodesWholeAndMatchesItsSummary) {
    const FixtureCase& fixture = GetParam();
    ASSERT_FALSE(fixture.missingFolder) << "metadata fixture folder not found: " << fixture.scale;
    const auto bytes = zuvo::testing::readFileBytes(fixture.scale);
    ASSERT_FALSE(bytes.empty()) << fixture.scale;

    // The version is read on its own first, because it decides whether the file should decode or
    // be refused.
    const uint8_t version = MetadataDecoder::readVersion(bytes);
    if (version != 14) {
        try {
            (void)MetadataDecoder::decode(bytes);
            FAIL() << "V" << int(version) << " metadata decoded";
        } catch (const UnsupportedMetadataVersion& e) {
            EXPECT_EQ(e.version(), version);
            EXPECT_EQ(e.message(), "metadata V" + std::to_string(version) + " is unsupported; expected V14.");
        }
        // A refused file ends here, and a summary beside it is not looked at.
        return;
    }

    const MetadataV14 m = MetadataDecoder::decode(bytes);
    fs::path summaryPath = fixture.scale;
    // Only the last extension is replaced, so kusama-v14.scale leads to kusama-v14.summary.json in
    // the same folder.
    summaryPath.replace_extension(".summary.json");
    if (!fs::exists(summaryPath)) return;  // decoding whole is all a file without summary shows
    const json::Value summary = json::parse(zuvo::testing::readFileText(summaryPath));

    EXPECT_EQ(summary.find("magic")->asString(), "meta");
    EXPECT_EQ(summary.find("version")->asInt(), 14);
    EXPECT_EQ(m.types().size(), static_cast<size_t>(summary.find("types")->asInt()));

    const json::Value& extrinsic = *summary.find("extrinsic");
    EXPECT_EQ(m.extrinsic().version, extrinsic.find("version")->asInt());
    std::vector<std::string> extensions, wantExtensions;
    for (const auto& s : m.extrinsic().signedExtensions) extensions.push_back(s.identifier);
    for (const auto& s : extrinsic.find("signedExtensions")->asList()) wantExtensions.push_back(s.asString());
    EXPECT_EQ(extensions, wantExtensions);

    const json::List& pallets = summary.find("pallets")->asList();
    // The pallets are paired by position below, so a different count has to stop the test before
    // either list is indexed.
    ASSERT_EQ(m.pallets().size(), pallets.size());
    for (size_t i = 0; i < pallets.size(); ++i) _expectPallet(m, m.pallets()[i], pallets[i]);
}

INSTANTIATE_TEST_SUITE_P(Files, MetadataFixture, ::testing::ValuesIn(_fixtureCases()),
                         [](const ::testing::TestParamInfo<FixtureCase>& info) { return info.param.name; });

} // namespace
