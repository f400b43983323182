// Request layer figures: signed requests per second against the loopback FakeApi, the client's
// added latency over a bare QNetworkAccessManager round trip, and the longest UI-thread stall
// while a 5 MB sale list is decoded. Prints figures only.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <QCoro/QCoroNetworkReply>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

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
                 ",\"buyer_name\":\"张三\",\"goods_name\":\"白菜\",\"amount\":\"125.50\",\"debt_amount\":\"20\","
                 "\"count\":\"3\",\"weight\":\"50.5\",\"price\":\"2.5\",\"sale_date\":1741132800,\"remark\":\"\"}";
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
    api.on("sale_list", FakeApi::text(200, big));
    double longestGap = 0;
    QElapsedTimer gap;
    gap.start();
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, gap.nsecsElapsed() / 1e6);
        gap.restart();
    });
    QElapsedTimer decode;
    decode.start();
    ticker.start();
    gap.restart();
    const auto data = waitTask(NetUtils::requestData<JsonValue>(Method::Get, "sale_list"));
    ticker.stop();
    std::printf("5 MB sale_list: %lld items in %.1f ms; longest UI-thread stall %.1f ms (decode runs on a worker)\n",
                qlonglong(data->value("data").size()), decode.nsecsElapsed() / 1e6, longestGap);
    return 0;
}
