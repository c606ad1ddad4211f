/*
 * Maps each answer class and payload to JSON keys that bear the C++ field names. Most types need
 * one macro line; the two payloads that note which counters came have a handwritten QuaroJsonWrite
 * and QuaroJsonRead pair instead. A key added to either of these must go into both functions, or
 * it is lost in one direction.
 */
#pragma once
// The JSON layout of the server's answers. Include it only where answers are read or written: it
// pulls in the JSON library.
#include "game/net/S2CRecords.h"
#include "runtime/services/Json.h"

// This line covers the bare envelope, which LogFailure in ServerAnswer.cpp reads from the answer
// of any operation.
QUARO_JSON_FIELDS(S2CBase, resMsg, resCode, Time)
QUARO_JSON_FIELDS(RegisterS2CData, userUuid)
QUARO_JSON_FIELDS(ComList, idxVal, target, s1Bal, s2Day, dwCount, tag, s3Lvl)
QUARO_JSON_FIELDS(SpgList, idxVal, target, s1Bal, s2Act, dwCount, s3Lvl)
QUARO_JSON_FIELDS(LuckyDrawQuaroS2CData, amount, balance, rdmCount)
QUARO_JSON_FIELDS(MergeRewardQuaroS2CData, amount)
QUARO_JSON_FIELDS(MergeRewardGetQuaroS2CData, amount, balance)
QUARO_JSON_FIELDS(NewPeopleRewardGetS2CData, amount, balance)

// The two payloads with counters that the record mirrors also note whether each counter came.
template <class J>
inline void QuaroJsonWrite(J& out, const GoldRewardS2CData& v) {
  // The has... flags are left out on purpose of the written keys: they describe an answer that was
  // read and are set again by the next read.
  out = J::object();
  using runtime::json::WriteField;
  WriteField(out, "lvCount", v.lvCount);
  WriteField(out, "nowLvl", v.nowLvl);
  WriteField(out, "spTodAct", v.spTodAct);
  WriteField(out, "tdyGates", v.tdyGates);
  WriteField(out, "daysCount", v.daysCount);
  WriteField(out, "nowDays", v.nowDays);
  WriteField(out, "spAllAct", v.spAllAct);
  WriteField(out, "nowBal", v.nowBal);
  WriteField(out, "comList", v.comList);
  WriteField(out, "spgList", v.spgList);
}
template <class J>
inline void QuaroJsonRead(const J& in, GoldRewardS2CData& v) {
  using runtime::json::ReadField;
  ReadField(in, "lvCount", v.lvCount);
  ReadField(in, "nowLvl", v.nowLvl);
  ReadField(in, "spTodAct", v.spTodAct);
  ReadField(in, "tdyGates", v.tdyGates);
  ReadField(in, "daysCount", v.daysCount);
  ReadField(in, "nowBal", v.nowBal);
  ReadField(in, "comList", v.comList);
  ReadField(in, "spgList", v.spgList);
  // The result of ReadValue becomes the flag, so a present key with an unusable value counts like
  // a missing one. With "nowDays": 7 the field is 7 and the flag true; without the key both keep
  // their defaults, 0 and false, and the flag tells this 0 from a 0 the server sent.
  if (auto it = in.find("nowDays"); it != in.end()) v.hasNowDays = runtime::json::ReadValue(*it, v.nowDays);
  if (auto it = in.find("spAllAct"); it != in.end()) v.hasSpAllAct = runtime::json::ReadValue(*it, v.spAllAct);
}

template <class J>
inline void QuaroJsonWrite(J& out, const UploadQuaroS2CData& v) {
  out = J::object();
  runtime::json::WriteField(out, "allSpActs", v.allSpActs);
  runtime::json::WriteField(out, "todSpActs", v.todSpActs);
}
template <class J>
inline void QuaroJsonRead(const J& in, UploadQuaroS2CData& v) {
  runtime::json::ReadField(in, "todSpActs", v.todSpActs);
  // Same rule as for the counters above; todSpActs has no flag and goes through the plain
  // ReadField.
  if (auto it = in.find("allSpActs"); it != in.end()) v.hasAllSpActs = runtime::json::ReadValue(*it, v.allSpActs);
}

// Each line names the three envelope fields again beside resData. A line without resCode would
// leave it empty after a read, and IsSuccess would then report a failure for every such answer.
QUARO_JSON_FIELDS(RegisterS2C, resMsg, resCode, Time, resData)
QUARO_JSON_FIELDS(ClearQuaroS2C, resMsg, resCode, Time, resData)
QUARO_JSON_FIELDS(GoldRewardQuaroS2C, resMsg, resCode, Time, resData)
QUARO_JSON_FIELDS(GoldGetQuaroS2C, resMsg, resCode, Time, resData)
QUARO_JSON_FIELDS(LuckyDrawQuaroS2C, resMsg, resCode, Time, resData)
QUARO_JSON_FIELDS(MergeRewardQuaroS2C, resMsg, resCode, Time, resData)
QUARO_JSON_FIELDS(MergeRewardGetQuaroS2C, resMsg, resCode, Time, resData)
QUARO_JSON_FIELDS(NewPeopleRewardGetS2C, resMsg, resCode, Time, resData)
QUARO_JSON_FIELDS(UploadQuaroS2C, resMsg, resCode, Time, resData)
