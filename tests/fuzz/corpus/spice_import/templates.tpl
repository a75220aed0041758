Element templates of the SPICE import. Each template is a line "!" and the type of part
to make, then the pattern that an element line must match (the first token is the head,
tested against the start of the element name). Codes: %l label, %m model name, %N a
net on terminal N, #N or @N_S a value of parameter N (#-N its negative magnitude), %j any
one token, %cA_B the controlling source of a current-controlled part, ( a | b ) any number
of repetitions, <scan> then the pattern goes on against the netlist's .MODEL statements.
Terminals: two-terminal parts 0 and 1; transistors 0 collector/drain, 1 base/gate,
2 emitter/source, 3 bulk; controlled sources and switches: control on 0 and 1, output or
switch on 3 (+) and 2 (-).
!Resistor
R %l %0 %1 #0 ( %j )
!Resistor
R %l %0 %1 %j #0 ( %j )
!Capacitor
C %l %0 %1 #0 ( %j )
!Inductor
L %l %0 %1 #0 ( %j )
!Diode
D %l %0 %1 %m ( %j ) <scan> .MODEL <%m> D
  ( IS @0_1 | RS @1_1 | CJO @2_1 | VJ @3_1 | TT @4_1 | M @5_1 | BV #-6 | %j )
!Diode
D %l %0 %1 %m ( %j )
!Bipolar Transistor
Q %l %0 %1 %2 %m ( %j ) <scan> .MODEL <%m> NPN
  ( IS @0_1 | BF @1_1 | BR @2_1 | RB @3_1 | RE @4_1 | RC @5_1 | CJS @6_1 | CJE @7_1
  | CJC @8_1 | VJE @9_1 | VJC @10_1 | TF @11_1 | TR @12_1 | MJE @13_1 | MJC @14_1
  | VAF @15_1 | %j )
!Bipolar Transistor (other polarity)
Q %l %0 %1 %2 %m ( %j ) <scan> .MODEL <%m> PNP
  ( IS @0_1 | BF @1_1 | BR @2_1 | RB @3_1 | RE @4_1 | RC @5_1 | CJS @6_1 | CJE @7_1
  | CJC @8_1 | VJE @9_1 | VJC @10_1 | TF @11_1 | TR @12_1 | MJE @13_1 | MJC @14_1
  | VAF @15_1 | %j )
!Bipolar Transistor
Q %l %0 %1 %2 %j %m ( %j ) <scan> .MODEL <%m> NPN ( IS @0_1 | BF @1_1 | BR @2_1 | %j )
!Bipolar Transistor (other polarity)
Q %l %0 %1 %2 %j %m ( %j ) <scan> .MODEL <%m> PNP ( IS @0_1 | BF @1_1 | BR @2_1 | %j )
!Bipolar Transistor
Q %l %0 %1 %2 %m ( %j )
!Junction FET
J %l %0 %1 %2 %m ( %j ) <scan> .MODEL <%m> NJF
  ( VTO @0_1 | BETA @1_1 | LAMBDA @2_1 | RD @3_1 | RS @4_1 | IS @5_1 | CGS @6_1
  | CGD @7_1 | PB @8_1 | %j )
!Junction FET (other polarity)
J %l %0 %1 %2 %m ( %j ) <scan> .MODEL <%m> PJF
  ( VTO @0_1 | BETA @1_1 | LAMBDA @2_1 | RD @3_1 | RS @4_1 | IS @5_1 | CGS @6_1
  | CGD @7_1 | PB @8_1 | %j )
!Junction FET
J %l %0 %1 %2 %m ( %j )
!N-Channel MOSFET
M %l %0 %1 %2 %3 %m ( %j ) <scan> .MODEL <%m> NMOS
  ( VTO @0_1 | KP @1_1 | LAMBDA @2_1 | PHI @3_1 | GAMMA @4_1 | RD @5_1 | RS @6_1
  | IS @7_1 | %j )
!P-Channel MOSFET
M %l %0 %1 %2 %3 %m ( %j ) <scan> .MODEL <%m> PMOS
  ( VTO @0_1 | KP @1_1 | LAMBDA @2_1 | PHI @3_1 | GAMMA @4_1 | RD @5_1 | RS @6_1
  | IS @7_1 | %j )
!N-Channel MOSFET
M %l %0 %1 %2 %3 %m ( %j )
!Voltage-Controlled Switch
S %l %3 %2 %0 %1 %m ( %j ) <scan> .MODEL <%m> VSWITCH ( VON @0_1 | VOFF @1_1 | %j )
!Voltage-Controlled Switch
S %l %3 %2 %0 %1 %m ( %j )
!Current-Controlled Switch
W %l %3 %2 %c_0_1 %m ( %j ) <scan> .MODEL <%m> ISWITCH ( ION @0_1 | IOFF @1_1 | %j )
!Current-Controlled Switch
W %l %3 %2 %c_0_1 %m ( %j )
!Voltage-Controlled Voltage Source
E %l %3 %2 %0 %1 #0
!Voltage-Controlled Current Source
G %l %3 %2 %0 %1 #0
!Current-Controlled Current Source
F %l %3 %2 %c_0_1 #0
!Current-Controlled Voltage Source
H %l %3 %2 %c_0_1 #0
!EOF_TEMPLATE_FILE
