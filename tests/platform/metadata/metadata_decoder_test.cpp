// The decoder's reading of the V14 body and its refusals of malformed input.
#include "platform/errors/errors.h"
#include "platform/hex/hex.h"
#include "platform/metadata/metadata_decoder.h"
#include "platform/scale/scale.h"
#include "support/metadata/metadata_builder.h"
#include "support/metadata/metadata_encoder.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace zuvo::platform;
using namespace zuvo::platform::metadata;
using zuvo::testing::metadata::encodeMetadata;
using zuvo::testing::metadata::MetadataBuilder;

// Read once and shared by the tests, which take it by const reference and so cannot alter each
// other's input.
const Bytes& _kusama() {
    static const Bytes bytes =
        zuvo::testing::readFileBytes(zuvo::testing::sharedDir() / "fixtures" / "metadata" / "kusama-v14.scale");
    return bytes;
}

// Reduces the outcome of a decode to one word, so that a table row can name the refusal it
// expects. Handlers are tried from top to bottom; the last one turns any other standard exception
// into its text, which then shows up in the failed comparison instead of ending the test.
std::string _errorKind(const Bytes& bytes) {
    try {
        (void)MetadataDecoder::decode(bytes);
        return "decoded";
    } catch (const UnsupportedMetadataVersion&) {
        return "version";
    } catch (const errors::RangeError&) {
        return "range";
    } catch (const errors::FormatError&) {
        return "format";
    } catch (const std::exception& e) {
        return std::string("other: ") + e.what();
    }
}

TEST(MetadataDecoder, ReencodingTheKusamaFixtureGivesItsBytesBack) {
    // Every field read lands in the model: writing the model out again gives the file unchanged.
    const MetadataV14 m = MetadataDecoder::decode(_kusama());
    EXPECT_EQ(encodeMetadata(m), _kusama());
}

TEST(MetadataDecoder, ReadsTypesConstantsDefaultsAndExtensionsOfTheKusamaFixture) {
    const MetadataV14 m = MetadataDecoder::decode(_kusama());

    // Every kind of type definition occurs in this registry.
    std::array<int, 8> kinds{};
    // The index of the alternative held by the definition is the counter's slot, so the array
    // needs one slot for each alternative.
    for (const PortableType& t : m.types()) ++kinds[t.def.index()];
    for (size_t k = 0; k < kinds.size(); ++k) EXPECT_GT(kinds[k], 0) << "type definition kind " << k;

    // From here the test follows type ids through the registry: type 0 is a composite with one
    // unnamed field, that field's type is an array of 32, and the array's element is the primitive
    // u8. The null check must stop the test, because the next line dereferences the pointer.
    const PortableType* accountId = m.type(0);
    ASSERT_NE(accountId, nullptr);
    EXPECT_EQ(accountId->path, (std::vector<std::string>{"sp_core", "crypto", "AccountId32"}));
    const auto& composite = std::get<CompositeDef>(accountId->def);
    ASSERT_EQ(composite.fields.size(), 1u);
    EXPECT_FALSE(composite.fields[0].name.has_value());
    EXPECT_EQ(composite.fields[0].typeName, "[u8; 32]");
    const auto& array = std::get<ArrayDef>(m.type(composite.fields[0].type)->def);
    EXPECT_EQ(array.length, 32u);
    EXPECT_EQ(std::get<PrimitiveDef>(m.type(array.element)->def).primitive, Primitive::U8);

    // A constant that is not found gives "absent", which can never equal a hex string, so the
    // comparison fails with a readable value.
    const auto constant = [&](std::string_view pallet, std::string_view name) {
        for (const PalletConstant& c : m.pallet(pallet)->constants) {
            if (c.name == name) return hex::encode(c.value);
        }
        return std::string("absent");
    };
    EXPECT_EQ(constant("System", "SS58Prefix"), "0x0200");
    // The value is a little-endian 128-bit integer: bytes 55 43 de 13 read backwards are
    // 0x13de4355, which is 333333333, and twelve zero bytes fill it up to sixteen.
    EXPECT_EQ(constant("Balances", "ExistentialDeposit"), "0x5543de13000000000000000000000000");  // 333333333

    // Entries are addressed by their position in the metadata, so the name is asserted first; with
    // another fixture the checks below could otherwise land on a different entry.
    const auto& number = m.pallet("System")->storage->entries[7];
    ASSERT_EQ(number.name, "Number");
    EXPECT_EQ(number.modifier, StorageModifier::Default);
    EXPECT_EQ(number.defaultValue, Bytes(4, 0));

    const auto& extensions = m.extrinsic().signedExtensions;
    ASSERT_EQ(extensions.size(), 9u);
    EXPECT_EQ(extensions[1].identifier, "CheckSpecVersion");
    EXPECT_EQ(std::get<PrimitiveDef>(m.type(extensions[1].additionalSigned)->def).primitive, Primitive::U32);
    EXPECT_NE(m.type(m.runtimeType()), nullptr);
}

TEST(MetadataDecoder, ReadsTheVersionByteAfterTheMagic) {
    EXPECT_EQ(MetadataDecoder::readVersion(_kusama()), 14);
    // Five bytes are enough here: the version is read without a body behind it, and a version that
    // decode refuses is still returned.
    EXPECT_EQ(MetadataDecoder::readVersion(Bytes{'m', 'e', 't', 'a', 15}), 15);
    // The magic is complete but no version byte follows, which counts as running out of input; a
    // wrong magic is a format error even when a version byte is there.
    EXPECT_THROW(MetadataDecoder::readVersion(Bytes{'m', 'e', 't', 'a'}), errors::RangeError);
    EXPECT_THROW(MetadataDecoder::readVersion(Bytes{'a', 't', 'e', 'm', 14}), errors::FormatError);
}

TEST(MetadataDecoder, GivesTheVersionMessageForAnyOtherVersion) {
    const MetadataV14 small = MetadataBuilder::zuvoRuntime().metadata();
    // The same metadata is encoded under each version number, covering both neighbours of 14 and
    // both ends of the byte's range.
    for (uint8_t version : {0, 13, 15, 255}) {
        try {
            (void)MetadataDecoder::decode(encodeMetadata(small, version));
            // ADD_FAILURE records the failure without leaving the test, so the remaining versions
            // are still tried.
            ADD_FAILURE() << "V" << int(version) << " decoded";
        } catch (const UnsupportedMetadataVersion& e) {
            EXPECT_EQ(e.version(), version);
            EXPECT_EQ(e.message(), "metadata V" + std::to_string(version) + " is unsupported; expected V14.");
        }
    }
}

TEST(MetadataDecoder, RefusesMalformedInput) {
    const Bytes good = MetadataBuilder::zuvoRuntime().bytes();
    ASSERT_EQ(_errorKind(good), "decoded");

    // Gives a copy of the good blob with one byte replaced, so each row differs from a decodable
    // input in that byte alone.
    const auto with = [&](size_t at, uint8_t value) {
        Bytes b = good;
        b.at(at) = value;
        return b;
    };
    // Offsets in the built blob: 0-3 magic, 4 version, 5 type count, then type 0 (u32 primitive):
    // 6 id, 7 path count, 8 parameter count, 9 definition tag, 10 primitive index.
    ASSERT_EQ(good[9], 5);
    // These two assertions pin the offsets used below. If the builder put something else first,
    // the edits would hit other bytes and the rows would no longer test what their labels say.
    ASSERT_EQ(good[10], 5);
    Bytes trailing = good;
    trailing.push_back(0);
    // The low two bits of 0xfe are 10, the four-byte compact mode. The bytes read as 0xfffffffe,
    // and shifting out the two mode bits leaves 0x3fffffff, with no type data behind it.
    Bytes hugeCount{'m', 'e', 't', 'a', 14, 0xfe, 0xff, 0xff, 0xff};  // 2^30 - 1 types announced

    struct Case {
        const char* what;
        Bytes bytes;
        const char* kind;
    } cases[] = {
        {"empty", {}, "range"},
        {"magic only", {'m', 'e', 't', 'a'}, "range"},
        {"header only", {'m', 'e', 't', 'a', 14}, "range"},
        {"wrong magic", with(0, 'M'), "format"},
        {"unknown type definition", with(9, 8), "format"},
        {"unknown primitive", with(10, 15), "format"},
        {"bytes after the body", trailing, "format"},
        {"count larger than the input", hugeCount, "range"},
    };
    for (const Case& c : cases) EXPECT_EQ(_errorKind(c.bytes), c.kind) << c.what;
}

TEST(MetadataDecoder, ATypeIdBeyondThirtyTwoBitsIsRefusedNotNarrowed) {
    const Bytes good = MetadataBuilder::zuvoRuntime().bytes();
    ASSERT_EQ(good.at(6), 0x00);  // type 0's id, compact 0
    // Puts the given bytes in place of the single id byte at offset 6. The rest is appended from
    // offset 7, so a longer encoding moves it along without changing it.
    const auto withFirstId = [&](const Bytes& id) {
        Bytes b(good.begin(), good.begin() + 6);
        b.insert(b.end(), id.begin(), id.end());
        b.insert(b.end(), good.begin() + 7, good.end());
        return b;
    };
    // 2^32 and 2^32 + 2^33 narrow to 0, the id they replace: decoded as 0 they would pass.
    EXPECT_EQ(_errorKind(withFirstId({0x07, 0x00, 0x00, 0x00, 0x00, 0x01})), "format");
    // In 0x07 the low bits 11 select the big-integer mode and the upper six bits hold 1, so 1 + 4
    // = 5 bytes follow. The last of them counts in units of 2^32, and 3 there gives 2^32 + 2^33.
    EXPECT_EQ(_errorKind(withFirstId({0x07, 0x00, 0x00, 0x00, 0x00, 0x03})), "format");
    // 0x17 holds 5 above its mode bits, so 5 + 4 = 9 bytes follow and the final 1 stands at bit
    // 64, too large even for a 64-bit integer.
    EXPECT_EQ(_errorKind(withFirstId({0x17, 0, 0, 0, 0, 0, 0, 0, 0, 1})), "format");  // 2^64
    // The same id in its short form still decodes.
    EXPECT_EQ(_errorKind(withFirstId({0x00})), "decoded");
}

TEST(MetadataDecoder, RefusesUnknownStorageAndHasherIndices) {
    MetadataBuilder b;
    b.pallets = {{"P", 0, std::nullopt, false,
                  std::vector<zuvo::testing::metadata::StorageSpec>{{"M", {StorageHasher::Identity}}}}};
    const Bytes good = b.bytes();
    ASSERT_EQ(_errorKind(good), "decoded");
    // The pallet's one storage entry: name "M", modifier, map tag, one hasher.
    const Bytes entry{0x04, 'M', 0x00, 0x01, 0x04, 0x06};
    // When the pattern is not found, std::search returns the end and the difference equals the
    // blob's size, which the next assertion catches before any byte is changed.
    const auto at = std::search(good.begin(), good.end(), entry.begin(), entry.end()) - good.begin();
    ASSERT_LT(static_cast<size_t>(at), good.size());
    // Offsets count from the start of the entry: 0 is the name's length, 1 the name, 2 the
    // modifier, 3 the entry type, 4 the hasher count and 5 the hasher. Each row writes a value
    // outside the known indices, and all other bytes stay as they were.
    for (auto [offset, value, what] : {std::tuple{2, 2, "modifier"}, {3, 2, "entry type"}, {5, 7, "hasher"}}) {
        Bytes bad = good;
        bad[static_cast<size_t>(at + offset)] = static_cast<uint8_t>(value);
        EXPECT_EQ(_errorKind(bad), "format") << what;
    }
}

// Cuts the blob at each length from zero up to one byte short. No prefix may pass as complete
// metadata or be taken for another kind of error, and the first length that does ends the loop.
TEST(MetadataDecoder, EveryTruncationOfABlobIsARangeError) {
    const Bytes good = MetadataBuilder::zuvoRuntime().bytes();
    for (size_t length = 0; length < good.size(); ++length) {
        const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length));
        ASSERT_EQ(_errorKind(cut), "range") << "cut at " << length;
    }
}

// Ids 7 and 3 sit at positions 0 and 1, so a lookup that used the id as an index would find the
// wrong type or none.
TEST(MetadataDecoder, LooksTypesUpByIdEvenWhenIdsAreNotPositions) {
    std::vector<PortableType> types(2);
    types[0].id = 7;
    types[0].def = VariantDef{{Variant{"A", {}, 0, {}}}};
    types[1].id = 3;
    types[1].def = PrimitiveDef{Primitive::Bool};
    const Bytes bytes = encodeMetadata(MetadataV14(types, {}, {}, 3));
    const MetadataV14 m = MetadataDecoder::decode(bytes);
    ASSERT_NE(m.variants(7), nullptr);
    EXPECT_EQ(m.variants(7)->at(0).name, "A");
    EXPECT_EQ(m.variants(3), nullptr);  // not a variant
    // 0 is a valid position in the list but no type carries it as an id, so the answer is null.
    EXPECT_EQ(m.type(0), nullptr);
    EXPECT_EQ(m.type(99), nullptr);

    // The second type's id (compact 3 at offset 17) made 7 as well: one id registered twice.
    Bytes twice = bytes;
    // A small compact number is the value shifted left by two: 3 gives 0x0c and 7 gives 0x1c. Both
    // take one byte, so the edit leaves the rest of the layout intact.
    ASSERT_EQ(twice.at(17), 0x0c);
    twice[17] = 0x1c;
    EXPECT_EQ(_errorKind(twice), "format");
}

} // namespace
