/*
 * Expands the enum form of the codec for AttributeNamespace, which is a choice of variants.
 */
#include "generated/zuvo/types/pallet_nfts/types/attribute_namespace/attribute_namespace.h"

#include "generated/zuvo/engine/define.h"

namespace zuvo::generated::types::pallet_nfts::types::attribute_namespace {

ZUVO_DEFINE_ENUM_CODEC(AttributeNamespace);

} // namespace zuvo::generated::types::pallet_nfts::types::attribute_namespace
