/*
 * Turns prefixed runtime metadata into a MetadataV14 in one forward pass. Small readers, one per
 * structure, share a single ByteInput and are nested as the format is: decode reads the header,
 * then types, pallets, extrinsic and runtime type. Every read moves the input on, so the order of
 * statements in a reader is the wire order, and swapping two of them would misread everything
 * after. Failures leave as exceptions, so no partly filled result is returned.
 */
#include "platform/metadata/metadata_decoder.h"

#include "platform/scale/scale.h"

#include <string>

namespace zuvo::platform::metadata {

using errors::FormatError;
using scale::ByteInput;

UnsupportedMetadataVersion::UnsupportedMetadataVersion(uint8_t version)
    : FormatError("metadata V" + std::to_string(version) + " is unsupported; expected V14."), _version(version) {}

namespace {

// The compact value is read as a big integer first, so that an id above 32 bits is refused instead
// of being cut down to some other, valid-looking id.
TypeId _readTypeId(ByteInput& in) {
    const scale::BigInt id = scale::readCompact(in);
    if (id > scale::BigInt(UINT32_MAX)) throw FormatError("Metadata type id out of range");
    return static_cast<TypeId>(id);
}

std::string _readString(ByteInput& in) {
    const size_t length = scale::readCompactLength(in, 1);
    const auto bytes = in.readBytes(length);
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The last argument of the sequence readers is the fewest bytes one element can take; an empty
// string is still its one length byte. When a structure gains or loses a part, the figure passed
// for it must change too.
std::vector<std::string> _readStrings(ByteInput& in) {
    return scale::readSequence<std::string>(in, _readString, 1);
}

template <class T, class Read>
std::optional<T> _readOption(ByteInput& in, Read&& read) {
    if (!scale::readOptionTag(in)) return std::nullopt;
    return read(in);
}

/// One byte naming a value of an enum with `count` values.
uint8_t _readEnumIndex(ByteInput& in, uint8_t count, const char* what) {
    const uint8_t index = in.readByte();
    if (index >= count) throw FormatError(std::string("Invalid ") + what + " index in metadata: " + std::to_string(index));
    return index;
}

Field _readField(ByteInput& in) {
    Field f;
    f.name = _readOption<std::string>(in, _readString);
    f.type = _readTypeId(in);
    f.typeName = _readOption<std::string>(in, _readString);
    f.docs = _readStrings(in);
    return f;
}

std::vector<Field> _readFields(ByteInput& in) {
    // A field is at least: option tag, type id, option tag, docs count.
    return scale::readSequence<Field>(in, _readField, 4);
}

Variant _readVariant(ByteInput& in) {
    Variant v;
    v.name = _readString(in);
    v.fields = _readFields(in);
    // The index is its own byte on the wire and need not match the variant's position in the list,
    // so look variants up by this value.
    v.index = in.readByte();
    v.docs = _readStrings(in);
    return v;
}

TypeParameter _readTypeParameter(ByteInput& in) {
    TypeParameter p;
    p.name = _readString(in);
    p.type = _readOption<TypeId>(in, _readTypeId);
    return p;
}

// The index picks the alternative of TypeDef. Since 8 and above are refused first, the default
// branch stands for 7 alone, the bit sequence.
TypeDef _readTypeDef(ByteInput& in) {
    switch (_readEnumIndex(in, 8, "type definition")) {
    case 0: return CompositeDef{_readFields(in)};
    // At least four bytes per variant: name length, field count, index, docs count.
    case 1: return VariantDef{scale::readSequence<Variant>(in, _readVariant, 4)};
    case 2: return SequenceDef{_readTypeId(in)};
    case 3: {
        ArrayDef a;
        // Unlike the sequence counts, the array length is a fixed-width integer, and it comes
        // before the element type.
        a.length = scale::readU32(in);
        a.element = _readTypeId(in);
        return a;
    }
    case 4: return TupleDef{scale::readSequence<TypeId>(in, _readTypeId, 1)};
    case 5: return PrimitiveDef{static_cast<Primitive>(_readEnumIndex(in, 15, "primitive type"))};
    case 6: return CompactDef{_readTypeId(in)};
    default: {
        BitSequenceDef b;
        b.storeType = _readTypeId(in);
        b.orderType = _readTypeId(in);
        return b;
    }
    }
}

PortableType _readPortableType(ByteInput& in) {
    PortableType t;
    t.id = _readTypeId(in);
    t.path = _readStrings(in);
    // A parameter is at least a name length and an option tag; the type may be absent.
    t.params = scale::readSequence<TypeParameter>(in, _readTypeParameter, 2);
    t.def = _readTypeDef(in);
    t.docs = _readStrings(in);
    return t;
}

StorageEntry _readStorageEntry(ByteInput& in) {
    StorageEntry e;
    e.name = _readString(in);
    e.modifier = static_cast<StorageModifier>(_readEnumIndex(in, 2, "storage modifier"));
    // 0 is a plain value with one type id; 1 is a map, with its hashers, key type and value type.
    if (_readEnumIndex(in, 2, "storage entry type") == 0) {
        e.type = PlainStorage{_readTypeId(in)};
    } else {
        MapStorage m;
        m.hashers = scale::readSequence<StorageHasher>(
            in, [](ByteInput& i) { return static_cast<StorageHasher>(_readEnumIndex(i, 7, "storage hasher")); }, 1);
        m.key = _readTypeId(in);
        m.value = _readTypeId(in);
        e.type = std::move(m);
    }
    // Kept as undecoded bytes; the value type id read just above says how to interpret them.
    e.defaultValue = scale::readByteSequence(in);
    e.docs = _readStrings(in);
    return e;
}

PalletStorage _readPalletStorage(ByteInput& in) {
    PalletStorage s;
    s.prefix = _readString(in);
    // The smallest entry is a plain one: name length, modifier, entry type, value type id, default
    // length, docs count.
    s.entries = scale::readSequence<StorageEntry>(in, _readStorageEntry, 6);
    return s;
}

PalletConstant _readConstant(ByteInput& in) {
    PalletConstant c;
    c.name = _readString(in);
    c.type = _readTypeId(in);
    c.value = scale::readByteSequence(in);
    c.docs = _readStrings(in);
    return c;
}

Pallet _readPallet(ByteInput& in) {
    Pallet p;
    p.name = _readString(in);
    p.storage = _readOption<PalletStorage>(in, _readPalletStorage);
    p.callType = _readOption<TypeId>(in, _readTypeId);
    p.eventType = _readOption<TypeId>(in, _readTypeId);
    // A constant is at least: name length, type id, value length, docs count. The error type
    // follows the constants, apart from the call and event types.
    p.constants = scale::readSequence<PalletConstant>(in, _readConstant, 4);
    p.errorType = _readOption<TypeId>(in, _readTypeId);
    p.index = in.readByte();
    return p;
}

SignedExtension _readSignedExtension(ByteInput& in) {
    SignedExtension s;
    s.identifier = _readString(in);
    s.type = _readTypeId(in);
    s.additionalSigned = _readTypeId(in);
    return s;
}

ExtrinsicInfo _readExtrinsic(ByteInput& in) {
    ExtrinsicInfo x;
    x.type = _readTypeId(in);
    x.version = in.readByte();
    // An extension is at least an identifier length and two type ids.
    x.signedExtensions = scale::readSequence<SignedExtension>(in, _readSignedExtension, 3);
    return x;
}

uint8_t _readHeader(ByteInput& in) {
    // The number is little-endian: the bytes 6d 65 74 61 read as 0x6174656d.
    if (scale::readU32(in) != MetadataDecoder::kMagic) throw FormatError("Metadata does not start with the magic \"meta\"");
    return in.readByte();
}

} // namespace

// Looks at the first five bytes only, so it also reports versions that decode refuses.
uint8_t MetadataDecoder::readVersion(std::span<const uint8_t> bytes) {
    ByteInput in(bytes);
    return _readHeader(in);
}

MetadataV14 MetadataDecoder::decode(std::span<const uint8_t> bytes) {
    ByteInput in(bytes);
    const uint8_t version = _readHeader(in);
    // Checked before the body is touched, because the readers below fit the V14 layout only.
    if (version != MetadataV14::version()) throw UnsupportedMetadataVersion(version);

    // A portable type is at least: id, path count, parameter count, definition tag, docs count.
    auto types = scale::readSequence<PortableType>(in, _readPortableType, 5);
    // A pallet is at least: name length, four option tags, constants count, index.
    auto pallets = scale::readSequence<Pallet>(in, _readPallet, 7);
    auto extrinsic = _readExtrinsic(in);
    const TypeId runtimeType = _readTypeId(in);
    // Leftover bytes mean the body was not laid out as these readers assume, so the result is
    // dropped even though each single read succeeded.
    if (!in.atEnd()) {
        throw FormatError("Metadata has " + std::to_string(in.remaining()) + " bytes left after its V14 body");
    }
    return MetadataV14(std::move(types), std::move(pallets), std::move(extrinsic), runtimeType);
}

} // namespace zuvo::platform::metadata
