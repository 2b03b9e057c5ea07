/*
 * Lists the ways a trie proof can fail as a payload-free enum.
 */
#pragma once

#include "generated/zuvo/engine/engine.h"

namespace zuvo::generated::types::sp_runtime::proving_trie::trie_error {

// Position is the wire number, from invalidStateRoot 0 to decodeError 13; decoderError, at 3, is a
// separate case.
ZUVO_C_LIKE_ENUM(TrieError, invalidStateRoot, incompleteDatabase, valueAtIncompleteKey, decoderError, invalidHash,
                 duplicateKey, extraneousNode, extraneousValue, extraneousHashReference, invalidChildReference,
                 valueMismatch, incompleteProof, rootMismatch, decodeError);
ZUVO_CODEC(TrieError);

} // namespace zuvo::generated::types::sp_runtime::proving_trie::trie_error
