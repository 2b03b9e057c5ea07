/*
 * Writes a metadata object out as SCALE bytes. One small writer serves each nested structure, and
 * all of them append to a single output that is handed over once the body is complete. SCALE
 * carries no field names, so the order of the write calls is itself the format: swapping two of
 * them still compiles but gives a blob that reads back wrongly or not at all. Lists go through the
 * shared sequence writer, which takes the element writer as an argument.
 */
#include "support/metadata/metadata_encoder.h"

#include "platform/metadata/metadata_decoder.h"
#include "platform/scale/scale.h"

namespace zuvo::testing::metadata {

using namespace platform::metadata;
using platform::scale::ByteOutput;

namespace {

// Ids are compact integers, so their width depends on the value: id 5 becomes the single byte 14
// (5 << 2), id 64 the two bytes 01 01.
void _writeTypeId(ByteOutput& out, TypeId id) {
    platform::scale::writeCompact(out, platform::scale::BigInt(id));
}

void _writeString(ByteOutput& out, const std::string& text) {
    platform::scale::writeByteSequence(out, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

void _writeStrings(ByteOutput& out, const std::vector<std::string>& texts) {
    platform::scale::writeSequence(out, texts, _writeString);
}

// A tag byte tells whether a value follows. An absent value is that byte alone, so the reader
// knows to go straight on to the next field.
template <class T, class Write>
void _writeOption(ByteOutput& out, const std::optional<T>& value, Write&& write) {
    platform::scale::writeOptionTag(out, value.has_value());
    if (value) write(out, *value);
}

void _writeFields(ByteOutput& out, const std::vector<Field>& fields) {
    platform::scale::writeSequence(out, fields, [](ByteOutput& o, const Field& f) {
        _writeOption(o, f.name, _writeString);
        _writeTypeId(o, f.type);
        _writeOption(o, f.typeName, _writeString);
        _writeStrings(o, f.docs);
    });
}

// The wire tag is the position of the alternative held by the variant, which makes the order of
// alternatives in TypeDef part of the format. Reordering them there would change the tags written
// here without a compile error.
void _writeTypeDef(ByteOutput& out, const TypeDef& def) {
    out.writeByte(static_cast<uint8_t>(def.index()));
    std::visit(
        [&](const auto& d) {
            using D = std::decay_t<decltype(d)>;
            if constexpr (std::is_same_v<D, CompositeDef>) {
                _writeFields(out, d.fields);
            } else if constexpr (std::is_same_v<D, VariantDef>) {
                platform::scale::writeSequence(out, d.variants, [](ByteOutput& o, const Variant& v) {
                    _writeString(o, v.name);
                    _writeFields(o, v.fields);
                    // The index is written from its own field and is independent of the list
                    // position, so a list with one variant removed still gives the others their
                    // old indices.
                    o.writeByte(v.index);
                    _writeStrings(o, v.docs);
                });
            } else if constexpr (std::is_same_v<D, SequenceDef>) {
                _writeTypeId(out, d.element);
            } else if constexpr (std::is_same_v<D, ArrayDef>) {
                // An array length is a fixed four-byte little-endian number, unlike the compact
                // counts in front of sequences: 32 is written as 20 00 00 00.
                platform::scale::writeU32(out, d.length);
                _writeTypeId(out, d.element);
            } else if constexpr (std::is_same_v<D, TupleDef>) {
                platform::scale::writeSequence(out, d.elements, _writeTypeId);
            } else if constexpr (std::is_same_v<D, PrimitiveDef>) {
                out.writeByte(static_cast<uint8_t>(d.primitive));
            } else if constexpr (std::is_same_v<D, CompactDef>) {
                _writeTypeId(out, d.type);
            } else {
                // This branch takes whatever alternative is not named above. A new kind of type
                // without these two members therefore fails to compile here.
                _writeTypeId(out, d.storeType);
                _writeTypeId(out, d.orderType);
            }
        },
        def);
}

void _writeType(ByteOutput& out, const PortableType& t) {
    _writeTypeId(out, t.id);
    _writeStrings(out, t.path);
    platform::scale::writeSequence(out, t.params, [](ByteOutput& o, const TypeParameter& p) {
        _writeString(o, p.name);
        _writeOption(o, p.type, _writeTypeId);
    });
    _writeTypeDef(out, t.def);
    _writeStrings(out, t.docs);
}

void _writeStorage(ByteOutput& out, const PalletStorage& storage) {
    _writeString(out, storage.prefix);
    platform::scale::writeSequence(out, storage.entries, [](ByteOutput& o, const StorageEntry& e) {
        _writeString(o, e.name);
        o.writeByte(static_cast<uint8_t>(e.modifier));
        // The byte 0 or 1 selects the layout that follows: a plain entry has just its value type,
        // a map has its hashers, key type and value type.
        if (const auto* plain = std::get_if<PlainStorage>(&e.type)) {
            o.writeByte(0);
            _writeTypeId(o, plain->value);
        } else {
            const auto& map = std::get<MapStorage>(e.type);
            o.writeByte(1);
            platform::scale::writeSequence(o, map.hashers,
                                           [](ByteOutput& oo, StorageHasher h) { oo.writeByte(static_cast<uint8_t>(h)); });
            _writeTypeId(o, map.key);
            _writeTypeId(o, map.value);
        }
        // The default is already encoded, so it goes out as opaque bytes behind their length.
        platform::scale::writeByteSequence(o, e.defaultValue);
        _writeStrings(o, e.docs);
    });
}

// The pallet index comes last, after all the optional parts, so a reader must get through those to
// reach it.
void _writePallet(ByteOutput& out, const Pallet& p) {
    _writeString(out, p.name);
    _writeOption(out, p.storage, _writeStorage);
    _writeOption(out, p.callType, _writeTypeId);
    _writeOption(out, p.eventType, _writeTypeId);
    platform::scale::writeSequence(out, p.constants, [](ByteOutput& o, const PalletConstant& c) {
        _writeString(o, c.name);
        _writeTypeId(o, c.type);
        platform::scale::writeByteSequence(o, c.value);
        _writeStrings(o, c.docs);
    });
    _writeOption(out, p.errorType, _writeTypeId);
    out.writeByte(p.index);
}

} // namespace

// The version changes one byte and nothing in the body. The number of types, pallets and
// extensions is written by the sequence writer, so the object needs no separate counts.
Bytes encodeMetadata(const MetadataV14& metadata, uint8_t version) {
    ByteOutput out;
    platform::scale::writeU32(out, MetadataDecoder::kMagic);
    out.writeByte(version);
    platform::scale::writeSequence(out, metadata.types(), _writeType);
    platform::scale::writeSequence(out, metadata.pallets(), _writePallet);
    const ExtrinsicInfo& x = metadata.extrinsic();
    _writeTypeId(out, x.type);
    out.writeByte(x.version);
    platform::scale::writeSequence(out, x.signedExtensions, [](ByteOutput& o, const SignedExtension& s) {
        _writeString(o, s.identifier);
        _writeTypeId(o, s.type);
        _writeTypeId(o, s.additionalSigned);
    });
    _writeTypeId(out, metadata.runtimeType());
    return out.take();
}

} // namespace zuvo::testing::metadata
