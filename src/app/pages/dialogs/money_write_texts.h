#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include "data/money_write_outcomes.h"

// A write as the user knows it: "预存款 ¥44.40（12月17日，备注：四月）".
QString describeMoneyWrite(MoneyWriteKind kind, const SentMoneyWrite &sent);
// The first `named` of `marks` so, joined by `separator`, then how many there are in all.
QString describeMoneyWrites(MoneyWriteKind kind, const QList<MoneyWriteMark> &marks,
                            const QString &separator = QStringLiteral("；"), qsizetype named = 3);
// The records of `kind` for one buyer on `day`, as the user checks a write against them.
QString describeDayRecords(MoneyWriteKind kind, QDate day, const QList<MoneyRecord> &records);
// "确定新增…" asked after an earlier write was found stored: "确定再新增…".
QString askedAgainText(QString question);
// The notice of one write stored beside its resend: both records named, and where to delete one.
QString duplicateText(MoneyWriteKind kind, const QString &what, const QList<MoneyRecord> &records,
                      const QString &buyerName);
