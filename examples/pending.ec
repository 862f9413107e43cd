-- A counter of pending requests: a request alone adds one, a grant alone
-- takes one away when some request is pending. The counter never goes
-- below zero.
node pending (req, grant: bool) returns (ok: bool);
var n: int;
let
  n = 0 -> if req and not grant then pre n + 1
           else if grant and not req and pre n > 0 then pre n - 1
           else pre n;
  ok = n >= 0;
tel
