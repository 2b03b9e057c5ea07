// One transfer through the whole road of the Send screen, against the loopback test node: the
// runtime guard (with a metadata of a real runtime's size), the key pair from the phrase, the
// reads at the best block, signing and the submission, which the node checks and carries out.
// The node runs in this process and on this thread, so its side of each exchange is in the figure.
#include "bench/support/qt_benchmark.h"
#include "chain/tx_service.h"
#include "generated/zuvo/zuvo/zuvo.h"
#include "platform/crypto/crypto.h"
#include "platform/hex/hex.h"
#include "platform/memory/allocator.h"
#include "platform/rpc/rpc_provider_factory.h"
#include "platform/settings/settings.h"
#include "support/dev_node/funded_chain.h"
#include "support/metadata/metadata_builder.h"
#include "support/node/test_node.h"
#include "support/test_support.h"

#include <QtGlobal>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <system_error>

namespace {

namespace hex = zuvo::platform::hex;
using zuvo::testing::TestNode;

/// The kusama V14 metadata fixture: the size of a real runtime's metadata.
const char* const kRealMetadata = ZUVO_SHARED_DIR "/fixtures/metadata/kusama-v14.scale";

/// The road writes three debug lines per transfer; they are dropped here, so the figure is the
/// road's and not the terminal's.
void _dropDebugLines(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtDebugMsg) fprintf(stderr, "%s\n", qPrintable(text));
}

void BM_SendTransfer(benchmark::State& state) {
    std::error_code error;
    const auto realSize = std::filesystem::file_size(kRealMetadata, error);
    if (error) {
        state.SkipWithError("the kusama V14 metadata fixture is missing");
        return;
    }

    // The guard decodes the metadata as V14, compares its SHA-256 with the pinned digest and
    // looks for the calls and storage entries the wallet uses; it refuses bytes after the body.
    // So the node serves this runtime's own metadata grown with documentation lines to the
    // fixture's length (documentation changes no call, entry or type), and the wallet pins the
    // grown blob's digest, as it would pin a reviewed runtime's.
    const auto metadata = zuvo::testing::metadata::grownMetadata(
        zuvo::testing::metadata::MetadataBuilder::zuvoRuntime(), static_cast<size_t>(realSize));

    TestNode node;
    zuvo::testing::serveWalletRuntime(node);
    node.metadataHex = hex::encode(metadata);
    const std::string sender = zuvo::testing::testAccountAddress();
    const std::string recipient = zuvo::testing::testRecipientAddress();
    const zuvo::testing::BigInt funds = zuvo::testing::oneZuvo() * 1'000'000'000;
    zuvo::testing::setFreeBalance(node, sender, funds);

    auto settings = zuvo::platform::settings::builtIn();
    settings.approvedGenesisHash = node.genesisHash();
    settings.approvedMetadataSha256 = hex::encodeBare(zuvo::platform::crypto::sha256(metadata));
    auto provider = zuvo::platform::rpc::makeRpcProvider(node.url(), node.clientOptions());
    auto api = std::make_shared<zuvo::generated::zuvo::Zuvo>(provider);

    const auto send = [&] {
        // Made for each transfer, as the Send screen does.
        const zuvo::chain::TxService service(provider, api, settings);
        return zuvo::testing::runTask(
            service.sendTransfer(zuvo::testing::oneZuvo(), zuvo::testing::kTestAccountPhrase, recipient));
    };
    try {
        send();  // opens the connection
        for (auto _ : state) {
            std::string hash = send();
            benchmark::DoNotOptimize(hash);
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }

    // Every transfer was accepted and carried out.
    const auto received = zuvo::testing::freeBalance(node, recipient);
    const auto expected = zuvo::testing::oneZuvo() * (state.iterations() + 1);
    if (!state.error_occurred() && (!received || *received != expected)) {
        state.SkipWithError("the node did not carry out every transfer");
    }
    state.counters["metadata bytes"] = double(metadata.size());
    zuvo::testing::runTask(provider->close());
}
BENCHMARK(BM_SendTransfer)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // As the wallet does: the metadata's megabyte buffers are reused, not faulted in afresh.
    zuvo::platform::memory::keepLargeBuffersInHeap();
    qInstallMessageHandler(_dropDebugLines);
    return zuvo::bench::runWithQt(argc, argv);
}
