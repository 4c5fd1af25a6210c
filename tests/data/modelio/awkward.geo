3DG1_written_by_a_tool_with_a_long_name
6
0.0 0.0 0.0
1.5	0.0	0.0
  1.0   1.0   0.0
0 1 0
-2.5e1 .5 7.
0 0 1
2 0 1 7
3
3 0 1 2 15
not a polygon line
1 5 9
3	0 2 3 12
5 0 1 2 3 4 3
3 3 4 5