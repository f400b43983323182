// Request layer figures: signed requests per second against the loopback FakeApi, the client's
// added latency over a bare QNetworkAccessManager round trip, and the longest UI-thread stall
// (and how much of it the thread ran) while a 5 MB sale list is decoded, as decoded JSON and read
// into the sale list's own type. Prints figures only. Usage: bench_net [requests] [rounds]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <QCoro/QCoroNetworkReply>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "data/sale_item.h"
#include "support/bench_helpers.h"
#include "support/net_fixture.h"

namespace {

double median(QList<double> v) {
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

QCoro::Task<double> rawRoundTrip(QNetworkAccessManager &nam, QUrl url) {
    QElapsedTimer t;
    t.start();
    QNetworkReply *reply = nam.get(QNetworkRequest(url));
    co_await qCoro(reply).waitForFinished();
    reply->readAll();
    reply->deleteLater();
    co_return t.nsecsElapsed() / 1e6;
}

QByteArray saleListOfSize(int bytes) {
    QByteArray items;
    int id = 0;
    while (items.size() < bytes) {
        if (!items.isEmpty())
            items += ',';
        items += "{\"id\":" + QByteArray::number(++id) +
                 ",\"buyer_id\":7,\"buyer_name\":\"张三\",\"goods_name\":\"白菜\",\"count\":\"3\",\"weight\":\"50.5\","
                 "\"unit\":\"2.5\",\"unit_name\":\"件\",\"total_amount\":\"126.25\",\"should_amount\":\"126.25\","
                 "\"real_amount\":\"100\",\"debt\":\"26.25\",\"sale_date\":1741132800,\"note\":\"早市\"}";
    }
    return "{\"code\":0,\"msg\":\"\",\"data\":{\"cur_page\":1,\"last_page\":1,\"data\":[" + items + "]}}";
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    FakeApi api;
    api.on("sale_list", FakeApi::ok(JsonValue{{"cur_page", 1}, {"last_page", 1}}));
    configureNetFor(api, fixedAuthSources(), {15000, 10000, 15000});

    const int n = argc > 1 ? std::atoi(argv[1]) : 1000;
    QList<double> ours;
    QElapsedTimer total;
    total.start();
    for (int i = 0; i < n; ++i) {
        RequestArgs args;
        args.queryParameters = JsonValue{{"page", i + 1}, {"count", 40}, {"keyword", "白菜 a+b"}};
        QElapsedTimer t;
        t.start();
        try {
            waitTask(NetUtils::requestData<JsonValue>(Method::Get, "sale_list", args));
        } catch (const MoException &e) {
            std::printf("request %d failed: %d %s\n", i, e.code(), e.what());
            return 1;
        }
        ours.append(t.nsecsElapsed() / 1e6);
    }
    const double seconds = total.nsecsElapsed() / 1e9;

    QNetworkAccessManager nam;
    QList<double> raw;
    const QUrl url(api.baseUrl() + "sale_list?page=1&count=40");
    api.setSignatureCheck(false);
    for (int i = 0; i < n; ++i)
        raw.append(waitTask(rawRoundTrip(nam, url)));

    std::printf("signed requests: %d in %.2f s = %.0f req/s\n", n, seconds, n / seconds);
    std::printf("median round trip: request layer %.3f ms, bare QNetworkAccessManager %.3f ms, added %.3f ms\n",
                median(ours), median(raw), median(ours) - median(raw));

    api.setSignatureCheck(true);
    // The loopback server writes a large body in slow pieces; let the transfer finish.
    net_utils::setTimeouts({15000, 10000, 120000});
    const QByteArray big = saleListOfSize(5 * 1024 * 1024);
    FakeApiReply bigReply = FakeApi::text(200, big);
    // Otherwise the loopback server, in this process, spends seconds compressing the body on the
    // cores the window's thread runs on; the client reads the body whatever its type.
    bigReply.contentType = "application/octet-stream";
    api.on("sale_list", bigReply);
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    // The gaps between ticks of a 1 ms timer while `run` goes on: the longest, and how much of it
    // the window's thread ran (the rest the machine made it wait).
    const auto stall = [](auto run, double &wallMs, double &cpuMs) {
        QElapsedTimer gap;
        double lastCpu = bench::threadCpuMs();
        wallMs = cpuMs = 0;
        QTimer ticker;
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const double ms = gap.nsecsElapsed() / 1e6, cpu = bench::threadCpuMs();
            if (ms > wallMs) {
                wallMs = ms;
                cpuMs = cpu - lastCpu;
            }
            lastCpu = cpu;
            gap.restart();
        });
        gap.start();
        ticker.start();
        run();
        ticker.stop();
    };
    std::vector<double> jsonMs, jsonStall, jsonCpu, typedMs, typedStall, typedCpu;
    qlonglong items = 0, rows = 0;
    for (int round = 0; round < rounds; ++round) {
        double wall = 0, cpu = 0;
        QElapsedTimer t;
        t.start();
        // The caller keeps what it asked for; when it lets it go is its own affair.
        std::optional<JsonValue> json;
        stall([&] { json = waitTask(NetUtils::requestData<JsonValue>(Method::Get, "sale_list")); }, wall, cpu);
        items = qlonglong(json->value("data").size());
        jsonMs.push_back(t.nsecsElapsed() / 1e6);
        jsonStall.push_back(wall);
        jsonCpu.push_back(cpu);
        t.restart();
        std::optional<SaleInfo> sales;
        stall([&] { sales = waitTask(NetUtils::requestData<SaleInfo>(Method::Get, "sale_list")); }, wall, cpu);
        rows = qlonglong(sales->data.size());
        typedMs.push_back(t.nsecsElapsed() / 1e6);
        typedStall.push_back(wall);
        typedCpu.push_back(cpu);
    }
    std::printf("5 MB sale_list as JSON: %lld items, whole request (ms) %s\n", items, qPrintable(bench::range(jsonMs)));
    std::printf("  longest UI-thread stall (ms, goal <= 50) %s, of which it ran %s\n", qPrintable(bench::range(jsonStall)),
                qPrintable(bench::range(jsonCpu)));
    std::printf("5 MB sale_list read into the sale list's type: %lld sales, whole request (ms) %s\n", rows,
                qPrintable(bench::range(typedMs)));
    std::printf("  longest UI-thread stall (ms, goal <= 50) %s, of which it ran %s\n", qPrintable(bench::range(typedStall)),
                qPrintable(bench::range(typedCpu)));
    return 0;
}
