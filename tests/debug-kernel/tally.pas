program tally;
var
  Total, K: Integer;
begin
  Total := 0;
  for K := 1 to 3 do
    Total := Total + K;
  writeln(Total);
end.
