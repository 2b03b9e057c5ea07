// Round trips of "state_getStorage" to the loopback test node, one at a time and 100 in flight.
#include "bench/support/qt_benchmark.h"
#include "platform/rpc/websocket_rpc_client.h"
#include "support/node/test_node.h"
#include "support/test_support.h"


#include <benchmark/benchmark.h>

namespace {
using zuvo::platform::json::List;
using zuvo::platform::json::Value;
using zuvo::platform::rpc::WebSocketRpcClient;
using zuvo::testing::TestNode;

constexpr int kRoundTrips = 10'000;
const char* kKey = "0x26aa394eea5630e07c48ae0c9558cef702a5c1b19ab7a04f536c519aca4983ac";

/// Shared by the workers of one run.
struct Run {
    // Plain fields without a lock, so the workers must all resume on one thread.
    int issued = 0;
    int completed = 0;
    int64_t failures = 0;
    bool done = false;
};

// The client, method and params are taken by value so that the coroutine keeps them across each
// wait. The run is only referenced and must outlive its workers.
QCoro::Task<> worker(std::shared_ptr<WebSocketRpcClient> client, Run& run, std::string method, List params) {
    while (run.issued < kRoundTrips) {
        // Claimed before the wait: while this worker is suspended the others must see the request
        // as taken, or 100 workers would together send more than kRoundTrips.
        ++run.issued;
        const auto reply = co_await client->request(method, params);
        if (reply.hasError() || !reply.result.isString()) ++run.failures;
        // A failed reply counts as completed too, so failures do not keep the run from ending.
        // Only the last reply to arrive matches the total.
        if (++run.completed == kRoundTrips) run.done = true;
    }
}

QCoro::Task<> openOnce(std::shared_ptr<WebSocketRpcClient> client, bool& open, std::string method) {
    co_await client->request(method);
    open = true;
}

void spin(const bool& done) {
    zuvo::testing::spinUntil([&] { return done; });
}

void BM_GetStorageRoundTrips(benchmark::State& state) {
    const int inFlight = static_cast<int>(state.range(0));
    TestNode node;
    node.setStorage(kKey, "0x2a000000");
    auto client = WebSocketRpcClient::create(node.url(), node.clientOptions());
    bool open = false;
    // One request before the timed loop, so that setting up the connection stays out of the
    // figure.
    auto opening = openOnce(client, open, "system_chain");
    spin(open);
    int64_t failures = 0;
    for (auto _ : state) {
        Run run;
        std::vector<QCoro::Task<>> workers;
        // Each worker waits for its reply before sending again, so the number of workers is the
        // number of requests in flight.
        for (int i = 0; i < inFlight; ++i) workers.push_back(worker(client, run, "state_getStorage", List{Value(kKey)}));
        spin(run.done);
        failures += run.failures;
    }
    // As a rate, the total is divided by the elapsed time: 3 iterations count 30,000 requests.
    state.counters["requests/s"] =
        benchmark::Counter(double(kRoundTrips) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["failures"] = double(failures);
}

BENCHMARK(BM_GetStorageRoundTrips)->Arg(1)->Arg(100)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return zuvo::bench::runWithQt(argc, argv);
}
