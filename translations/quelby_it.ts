<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it" sourcelanguage="en">
<context>
    <name>BtnAction</name>
    <message>
        <source>Accept</source>
        <translation>Accetta</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>In preparation</source>
        <translation>In preparazione</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Pronto</translation>
    </message>
    <message>
        <source>Deliver</source>
        <translation>Consegna</translation>
    </message>
    <message>
        <source>Delivered</source>
        <translation>Consegnato</translation>
    </message>
    <message>
        <source>Finish</source>
        <translation>Termina</translation>
    </message>
</context>
<context>
    <name>Dialogs</name>
    <message>
        <source>Continue offline</source>
        <translation>Continua offline</translation>
    </message>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Sì</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
</context>
<context>
    <name>DojoMessage</name>
    <message>
        <source>Transaction started</source>
        <translation>Transazione avviata</translation>
    </message>
    <message>
        <source>Present card</source>
        <translation>Presenta la carta</translation>
    </message>
    <message>
        <source>Pin entry</source>
        <translation>Inserisci PIN</translation>
    </message>
    <message>
        <source>Please wait</source>
        <translation>Attendere prego</translation>
    </message>
    <message>
        <source>Remove card</source>
        <translation>Rimuovi la carta</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>Connessione in corso</translation>
    </message>
    <message>
        <source>Connection made</source>
        <translation>Connessione stabilita</translation>
    </message>
    <message>
        <source>Approved</source>
        <translation>Approvato</translation>
    </message>
    <message>
        <source>Declined</source>
        <translation>Rifiutato</translation>
    </message>
    <message>
        <source>Signature verification in progress</source>
        <translation>Verifica firma in corso</translation>
    </message>
    <message>
        <source>Signature verification process completed</source>
        <translation>Processo di verifica firma completato</translation>
    </message>
    <message>
        <source>Signature verification process could not be completed</source>
        <translation>Impossibile completare il processo di verifica firma</translation>
    </message>
    <message>
        <source>Unsuccessful</source>
        <translation>Non riuscito</translation>
    </message>
    <message>
        <source>Retrying</source>
        <translation>Nuovo tentativo</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Annullato</translation>
    </message>
</context>
<context>
    <name>LineLimits</name>
    <message>
        <source>The quantity must be from 1 to %1</source>
        <translation>La quantità deve essere tra 1 e %1</translation>
    </message>
    <message>
        <source>The weight must be from 1 to %1 grams</source>
        <translation>Il peso deve essere tra 1 e %1 grammi</translation>
    </message>
    <message>
        <source>The price must be from 0 to %1</source>
        <translation>Il prezzo deve essere tra 0 e %1</translation>
    </message>
    <message>
        <source>A bill of this order is paid: its items can no longer be changed</source>
        <translation>Un conto di questo ordine è pagato: i suoi prodotti non si possono più modificare</translation>
    </message>
    <message>
        <source>This item is paid and can no longer be changed</source>
        <translation>Questo prodotto è pagato e non si può più modificare</translation>
    </message>
</context>
<context>
    <name>NetworkError</name>
    <message>
        <source>The restaurant&apos;s data is too large to download</source>
        <translation>I dati del ristorante sono troppo grandi per essere scaricati</translation>
    </message>
    <message>
        <source>Invalid http method</source>
        <translation>Metodo http non valido</translation>
    </message>
    <message>
        <source>Unexpected error ocurred</source>
        <translation>Si è verificato un errore imprevisto</translation>
    </message>
    <message>
        <source>Please check your internet connection</source>
        <translation>Controlla la tua connessione Internet</translation>
    </message>
    <message>
        <source>Please confirm that you are not a robot</source>
        <translation>Conferma di non essere un robot</translation>
    </message>
    <message>
        <source>Wrong e-mail or password</source>
        <translation>Email e/o password errata</translation>
    </message>
    <message>
        <source>You have used up all your attempts, please try again in 2 minutes</source>
        <translation>Hai esaurito tutti i tentativi, riprova tra 2 minuti</translation>
    </message>
    <message>
        <source>The user is blocked, access denied</source>
        <translation>L&apos;utente è bloccato, accesso negato</translation>
    </message>
    <message>
        <source>The session has expired, please re-login the application</source>
        <translation>La sessione è scaduta, effettua nuovamente l&apos;accesso</translation>
    </message>
    <message>
        <source>The order item not found, try to repeat the action</source>
        <translation>Elemento dell&apos;ordine non trovato, riprova l&apos;azione</translation>
    </message>
    <message>
        <source>Sorry, we have a technical problems right now. Please come back a bit later.</source>
        <translation>Ci scusiamo, al momento abbiamo problemi tecnici. Per favore riprova più tardi.</translation>
    </message>
</context>
<context>
    <name>NextBarOrder</name>
    <message>
        <source>The next order of this table could not be created</source>
        <translation>Non è stato possibile creare il prossimo ordine di questo tavolo</translation>
    </message>
</context>
<context>
    <name>OnlineCart</name>
    <message>
        <source>Order #</source>
        <translation>Ordine n.</translation>
    </message>
    <message>
        <source>Discount</source>
        <translation>Sconto</translation>
    </message>
    <message>
        <source>Delivery cost</source>
        <translation>Costo della consegna</translation>
    </message>
    <message>
        <source>min(s)</source>
        <translation>min</translation>
    </message>
    <message>
        <source>item</source>
        <translation>elemento</translation>
    </message>
    <message>
        <source>items</source>
        <translation>elementi</translation>
    </message>
</context>
<context>
    <name>PayError</name>
    <message>
        <source>The card payment could not be recorded on this till, so it was cancelled at the terminal</source>
        <translation>Il pagamento con carta non è stato registrato su questa cassa, quindi è stato annullato sul terminale</translation>
    </message>
    <message>
        <source>Session expired</source>
        <translation>Sessione scaduta</translation>
    </message>
    <message>
        <source>Order is not found or not valid</source>
        <translation>Ordine non trovato o non valido</translation>
    </message>
    <message>
        <source>Order is locked</source>
        <translation>Ordine bloccato</translation>
    </message>
    <message>
        <source>Invalid order bill</source>
        <translation>Conto ordine non valido</translation>
    </message>
    <message>
        <source>Order is already paid</source>
        <translation>Ordine già pagato</translation>
    </message>
    <message>
        <source>Partial payment invoice not found</source>
        <translation>Fattura pagamento parziale non trovata</translation>
    </message>
    <message>
        <source>Invalid amount</source>
        <translation>Importo non valido</translation>
    </message>
    <message>
        <source>A card payment of this order is still waiting for the terminal&apos;s answer</source>
        <translation>Un pagamento con carta di questo ordine è ancora in attesa della risposta del terminale</translation>
    </message>
    <message>
        <source>The card terminal took a payment for this order: it is recorded as received</source>
        <translation>Il terminale di pagamento ha incassato un pagamento per questo ordine: è registrato come ricevuto</translation>
    </message>
    <message>
        <source>The amount due changed meanwhile: nothing was paid, check it and pay again</source>
        <translation>L&apos;importo dovuto è cambiato: non è stato pagato nulla, controllalo e paga di nuovo</translation>
    </message>
    <message>
        <source>The customer&apos;s bonus balance changed meanwhile: nothing was paid, check it and pay again</source>
        <translation>Il saldo bonus del cliente è cambiato: non è stato pagato nulla, controllalo e paga di nuovo</translation>
    </message>
</context>
<context>
    <name>PrintReceiptHelper</name>
    <message>
        <source>Proforma invoice</source>
        <translation>Fattura proforma</translation>
    </message>
    <message>
        <source>Phone:</source>
        <translation>Telefono:</translation>
    </message>
    <message>
        <source>Table</source>
        <translation>Tavolo</translation>
    </message>
    <message>
        <source>Order:</source>
        <translation>Ordine:</translation>
    </message>
    <message>
        <source>Zone:</source>
        <translation>Zona:</translation>
    </message>
    <message>
        <source>Invoice:</source>
        <translation>Fattura:</translation>
    </message>
    <message>
        <source>Waiter:</source>
        <translation>Cameriere:</translation>
    </message>
    <message>
        <source>Guests:</source>
        <translation>Ospiti:</translation>
    </message>
    <message>
        <source>Customer:</source>
        <translation>Cliente:</translation>
    </message>
    <message>
        <source>Address:</source>
        <translation>Indirizzo:</translation>
    </message>
    <message>
        <source>Fiscal regime</source>
        <translation>Regime fiscale</translation>
    </message>
    <message>
        <source>Postal code</source>
        <translation>Codice postale</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Commento</translation>
    </message>
    <message>
        <source>Guest #</source>
        <translation>Ospite #</translation>
    </message>
    <message>
        <source>Sum:</source>
        <translation>Somma:</translation>
    </message>
    <message>
        <source>Discount</source>
        <translation>Sconto</translation>
    </message>
    <message>
        <source>Subtotal:</source>
        <translation>Subtotale:</translation>
    </message>
    <message>
        <source>Delivery</source>
        <translation>Consegna</translation>
    </message>
    <message>
        <source>Service charge</source>
        <translation>Costo del servizio</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>Totale</translation>
    </message>
    <message>
        <source>Tips</source>
        <translation>Mancia</translation>
    </message>
    <message>
        <source>Received</source>
        <translation>Ricevuto</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>Resto</translation>
    </message>
    <message>
        <source>A Gratuity is not included</source>
        <translation>La mancia non è inclusa</translation>
    </message>
    <message>
        <source>Suggested Gratuity Calculations</source>
        <translation>Calcolo mancia suggerita</translation>
    </message>
    <message>
        <source>For Your Convenience</source>
        <translation>Per tua comodità</translation>
    </message>
    <message>
        <source>% is....</source>
        <translation>% è....</translation>
    </message>
    <message>
        <source>-- Please pay your server --</source>
        <translation>-- Per favore paga il tuo cameriere --</translation>
    </message>
    <message>
        <source>Thank you!</source>
        <translation>Grazie!</translation>
    </message>
    <message>
        <source>Scan to get digital invoice</source>
        <translation>Scansiona per ricevere la fattura digitale</translation>
    </message>
    <message>
        <source>Scan to pay and get digital invoice</source>
        <translation>Scansiona per pagare e ricevere la fattura digitale</translation>
    </message>
    <message>
        <source>Wifi access:</source>
        <translation>Accesso Wifi:</translation>
    </message>
    <message>
        <source>Login:</source>
        <translation>Login:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>Receipt</source>
        <translation>Scontrino</translation>
    </message>
    <message>
        <source>item</source>
        <translation>elemento</translation>
    </message>
    <message>
        <source>items</source>
        <translation>elementi</translation>
    </message>
    <message>
        <source>Pick-up</source>
        <translation>Ritiro</translation>
    </message>
    <message>
        <source>Delivery info:</source>
        <translation>Info consegna:</translation>
    </message>
    <message>
        <source>Pick-up info:</source>
        <translation>Info ritiro:</translation>
    </message>
    <message>
        <source>Time at the table</source>
        <translation>Tempo al tavolo</translation>
    </message>
    <message>
        <source>Daily Resume</source>
        <translation>Riepilogo giornaliero</translation>
    </message>
    <message>
        <source>Couriers report</source>
        <translation>Report corrieri</translation>
    </message>
</context>
<context>
    <name>ReservationTexts</name>
    <message>
        <source>An error occured while recieving data</source>
        <translation>Si è verificato un errore durante la ricezione dei dati</translation>
    </message>
</context>
<context>
    <name>SettingsFailure</name>
    <message>
        <source>An error occured while recieving data</source>
        <translation>Si è verificato un errore durante la ricezione dei dati</translation>
    </message>
</context>
<context>
    <name>StepFailure</name>
    <message>
        <source>An error occured while recieving data</source>
        <translation>Si è verificato un errore durante la ricezione dei dati</translation>
    </message>
</context>
<context>
    <name>quelby::AboutInfo</name>
    <message>
        <source>Device ID:</source>
        <translation>ID Dispositivo:</translation>
    </message>
</context>
<context>
    <name>quelby::AboutScreen</name>
    <message>
        <source>About</source>
        <translation>Info</translation>
    </message>
</context>
<context>
    <name>quelby::ActionForm</name>
    <message>
        <source>Confirm</source>
        <translation>Conferma</translation>
    </message>
    <message>
        <source>Select from available options</source>
        <translation>Seleziona tra le opzioni disponibili</translation>
    </message>
</context>
<context>
    <name>quelby::BarMenu</name>
    <message>
        <source>Orders</source>
        <translation>Ordini</translation>
    </message>
    <message>
        <source>Reservation</source>
        <translation>Prenotazione</translation>
    </message>
    <message>
        <source>Tables</source>
        <translation>Tavoli</translation>
    </message>
    <message>
        <source>Online mode</source>
        <translation>Modalità online</translation>
    </message>
    <message>
        <source>Wait list</source>
        <translation>Lista d&apos;attesa</translation>
    </message>
</context>
<context>
    <name>quelby::BarcodeScanner</name>
    <message>
        <source>An error occured while recieving data</source>
        <translation>Si è verificato un errore durante la ricezione dei dati</translation>
    </message>
</context>
<context>
    <name>quelby::CancelOrderForm</name>
    <message>
        <source>Comment</source>
        <translation>Commento</translation>
    </message>
    <message>
        <source>Fill in the field</source>
        <translation>Compila il campo</translation>
    </message>
    <message>
        <source>Guest left</source>
        <translation>Cliente uscito</translation>
    </message>
    <message>
        <source>On the house</source>
        <translation>Offerto dalla casa</translation>
    </message>
    <message>
        <source>Waiter&apos;s mistake</source>
        <translation>Errore del cameriere</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>Altro</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Conferma</translation>
    </message>
    <message>
        <source>Cancel reason</source>
        <translation>Motivo cancellazione</translation>
    </message>
</context>
<context>
    <name>quelby::CartFooter</name>
    <message>
        <source>Are you sure you want to send the order to an external courier provider?</source>
        <translation>Sei sicuro di voler inviare l&apos;ordine a un fornitore di corrieri esterno?</translation>
    </message>
    <message>
        <source>Add product</source>
        <translation>Aggiungi prodotto</translation>
    </message>
    <message>
        <source>Cooked</source>
        <translation>Pronto</translation>
    </message>
    <message>
        <source>Deliver</source>
        <translation>Consegna</translation>
    </message>
    <message>
        <source>Delivered</source>
        <translation>Consegnato</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Commento</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>Totale</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Chiudi</translation>
    </message>
    <message>
        <source>Pay</source>
        <translation>Paga</translation>
    </message>
    <message>
        <source>Order has not been sent to the kitchen yet</source>
        <translation>L&apos;ordine non è ancora stato inviato in cucina</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continua</translation>
    </message>
    <message>
        <source>Are you sure you want to close this order? It will be removed from the list of orders.</source>
        <translation>Sei sicuro di voler chiudere questo ordine? Verrà rimosso dalla lista degli ordini.</translation>
    </message>
    <message>
        <source>An error occured while recieving data</source>
        <translation>Si è verificato un errore durante la ricezione dei dati</translation>
    </message>
    <message>
        <source>Waiting for the channel to confirm whether the order was paid online</source>
        <translation>In attesa che il canale confermi se l&apos;ordine è stato pagato online</translation>
    </message>
    <message>
        <source>Unable to learn from the channel whether the order was paid online</source>
        <translation>Impossibile sapere dal canale se l&apos;ordine è stato pagato online</translation>
    </message>
</context>
<context>
    <name>quelby::CartSubtotal</name>
    <message>
        <source>Discount</source>
        <translation>Sconto</translation>
    </message>
    <message>
        <source>Delivery</source>
        <translation>Consegna</translation>
    </message>
    <message>
        <source>Taxes</source>
        <translation>Tasse</translation>
    </message>
    <message>
        <source>Service charge</source>
        <translation>Costo del servizio</translation>
    </message>
    <message>
        <source>Bonuses</source>
        <translation>Bonus</translation>
    </message>
    <message>
        <source>Subtotal</source>
        <translation>Subtotale</translation>
    </message>
</context>
<context>
    <name>quelby::CashShiftAddForm</name>
    <message>
        <source>To better manage your cash flows, please count of cash in the cashbox and open the cash shift</source>
        <translation>Per gestire meglio i flussi di cassa, conta i contanti nel cassetto e apri il turno di cassa</translation>
    </message>
    <message>
        <source>Balance</source>
        <translation>Saldo</translation>
    </message>
    <message>
        <source>Opening time</source>
        <translation>Orario di apertura</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Apri</translation>
    </message>
    <message>
        <source>Enter an amount, for example 150.50</source>
        <translation>Inserisci un importo, ad esempio 150.50</translation>
    </message>
</context>
<context>
    <name>quelby::CashShiftAddScreen</name>
    <message>
        <source>Start cash shift</source>
        <translation>Inizia turno di cassa</translation>
    </message>
</context>
<context>
    <name>quelby::CashShiftCloseForm</name>
    <message>
        <source>Cash balance after the safe drop</source>
        <translation>Saldo cassa dopo il versamento</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Commento</translation>
    </message>
    <message>
        <source>Failed to close the shift</source>
        <translation>Impossibile chiudere il turno</translation>
    </message>
    <message>
        <source>Finish cash shift</source>
        <translation>Termina turno di cassa</translation>
    </message>
    <message>
        <source>Before closing the register shift, close open order(s)</source>
        <translation>Prima di chiudere il turno di cassa, chiudi gli ordini aperti</translation>
    </message>
    <message>
        <source>Go to orders</source>
        <translation>Vai agli ordini</translation>
    </message>
    <message>
        <source>Closing time</source>
        <translation>Orario di chiusura</translation>
    </message>
    <message>
        <source>Before closing the register shift, conduct a safe drop of cash and leave small money only in the cash register</source>
        <translation>Prima di chiudere il turno di cassa, effettua una consegna sicura del denaro contante e lasciare solo piccole somme di denaro in cassa</translation>
    </message>
    <message>
        <source>Finish</source>
        <translation>Termina</translation>
    </message>
    <message>
        <source>There is no open cash shift to close.</source>
        <translation>Non c&apos;è nessun turno di cassa aperto da chiudere.</translation>
    </message>
    <message>
        <source>Several open cash shifts match this one; nothing was closed.</source>
        <translation>Diversi turni di cassa aperti corrispondono a questo; non ne è stato chiuso nessuno.</translation>
    </message>
</context>
<context>
    <name>quelby::CommentForm</name>
    <message>
        <source>Comment</source>
        <translation>Commento</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Salva</translation>
    </message>
</context>
<context>
    <name>quelby::CourierDropdown</name>
    <message>
        <source>On foot or by bike</source>
        <translation>A piedi o in bicicletta</translation>
    </message>
    <message>
        <source>By motorbike</source>
        <translation>In moto</translation>
    </message>
    <message>
        <source>By car</source>
        <translation>In auto</translation>
    </message>
    <message>
        <source>External</source>
        <translation>Esterno</translation>
    </message>
    <message>
        <source>Not selected</source>
        <translation>Non selezionato</translation>
    </message>
    <message>
        <source>Choose a courier</source>
        <translation>Scegli un corriere</translation>
    </message>
    <message>
        <source>External Courier</source>
        <translation>Corriere Esterno</translation>
    </message>
    <message>
        <source>External system</source>
        <translation>Sistema esterno</translation>
    </message>
</context>
<context>
    <name>quelby::CourierOrderComment</name>
    <message>
        <source>Comment</source>
        <translation>Commento</translation>
    </message>
</context>
<context>
    <name>quelby::CustomerAddressForm</name>
    <message>
        <source>Delivery area</source>
        <translation>Zona di consegna</translation>
    </message>
    <message>
        <source>Fill in the field</source>
        <translation>Compila il campo</translation>
    </message>
    <message>
        <source>Address #</source>
        <translation>Indirizzo #</translation>
    </message>
    <message>
        <source>City</source>
        <translation>Città</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Provincia</translation>
    </message>
    <message>
        <source>Address line 1</source>
        <translation>Indirizzo riga 1</translation>
    </message>
    <message>
        <source>Address line 2</source>
        <translation>Indirizzo riga 2</translation>
    </message>
    <message>
        <source>Zip</source>
        <translation>CAP</translation>
    </message>
    <message>
        <source>Comment for the courier</source>
        <translation>Commento per il corriere</translation>
    </message>
    <message>
        <source>Address search</source>
        <translation>Ricerca indirizzo</translation>
    </message>
</context>
<context>
    <name>quelby::CustomerForm</name>
    <message>
        <source>Fill in the field</source>
        <translation>Compila il campo</translation>
    </message>
    <message>
        <source>First name</source>
        <translation>Nome</translation>
    </message>
    <message>
        <source>Last name</source>
        <translation>Cognome</translation>
    </message>
    <message>
        <source>Phone</source>
        <translation>Telefono</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>Gruppo</translation>
    </message>
    <message>
        <source>Birthday</source>
        <translation>Data di nascita</translation>
    </message>
    <message>
        <source>Gender</source>
        <translation>Genere</translation>
    </message>
    <message>
        <source>Male</source>
        <translation>Maschio</translation>
    </message>
    <message>
        <source>Female</source>
        <translation>Femmina</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>Email</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Commento</translation>
    </message>
    <message>
        <source>Name or Company name</source>
        <translation>Nome o Ragione sociale</translation>
    </message>
    <message>
        <source>Document type</source>
        <translation>Tipo documento</translation>
    </message>
    <message>
        <source>Document number</source>
        <translation>Numero documento</translation>
    </message>
    <message>
        <source>Postal code</source>
        <translation>Codice postale</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Indirizzo</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Salva</translation>
    </message>
    <message>
        <source>The field is invalid</source>
        <translation>Campo non valido</translation>
    </message>
    <message>
        <source>Tax ID</source>
        <translation>Codice fiscale</translation>
    </message>
    <message>
        <source>Local customer</source>
        <translation>Cliente locale</translation>
    </message>
    <message>
        <source>Not available</source>
        <translation>Non disponibile</translation>
    </message>
    <message>
        <source>Passport</source>
        <translation>Passaporto</translation>
    </message>
    <message>
        <source>Official ID</source>
        <translation>Carta d&apos;identità</translation>
    </message>
    <message>
        <source>Residence certificate</source>
        <translation>Certificato di residenza</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>Altro</translation>
    </message>
    <message>
        <source>The form is invalid</source>
        <translation>Il modulo non è valido</translation>
    </message>
    <message>
        <source>Tax ID</source>
        <comment>document type</comment>
        <translation>Codice fiscale</translation>
    </message>
</context>
<context>
    <name>quelby::CustomerHistory</name>
    <message>
        <source>Customer’s purchase reports will appear here</source>
        <translation>I rapporti degli acquisti del cliente appariranno qui</translation>
    </message>
    <message>
        <source>Overall sum</source>
        <translation>Somma totale</translation>
    </message>
    <message>
        <source>Personal discount</source>
        <translation>Sconto personale</translation>
    </message>
</context>
<context>
    <name>quelby::CustomerInfo</name>
    <message>
        <source>Back</source>
        <translation>Indietro</translation>
    </message>
    <message>
        <source>No data found</source>
        <translation>Nessun dato trovato</translation>
    </message>
    <message>
        <source>Unbind</source>
        <translation>Scollega</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Applica</translation>
    </message>
    <message>
        <source>Bonus card number</source>
        <translation>Numero carta bonus</translation>
    </message>
    <message>
        <source>Bonus balance</source>
        <translation>Saldo bonus</translation>
    </message>
    <message>
        <source>Client&apos;s address</source>
        <translation>Indirizzo cliente</translation>
    </message>
    <message>
        <source>Bonuses</source>
        <translation>Bonus</translation>
    </message>
    <message>
        <source>Discount</source>
        <translation>Sconto</translation>
    </message>
    <message>
        <source>Customer group</source>
        <translation>Gruppo cliente</translation>
    </message>
    <message>
        <source>Contacts</source>
        <translation>Contatti</translation>
    </message>
    <message>
        <source>Date of birth</source>
        <translation>Data di nascita</translation>
    </message>
    <message>
        <source>Gender</source>
        <translation>Genere</translation>
    </message>
    <message>
        <source>Male</source>
        <translation>Maschio</translation>
    </message>
    <message>
        <source>Female</source>
        <translation>Femmina</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Commento</translation>
    </message>
    <message>
        <source>Name or Company name</source>
        <translation>Nome o Ragione sociale</translation>
    </message>
    <message>
        <source>Tax ID</source>
        <translation>Codice fiscale</translation>
    </message>
    <message>
        <source>Passport</source>
        <translation>Passaporto</translation>
    </message>
    <message>
        <source>Official ID</source>
        <translation>Carta d&apos;identità</translation>
    </message>
    <message>
        <source>Residence certificate</source>
        <translation>Certificato di residenza</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>Altro</translation>
    </message>
    <message>
        <source>Local customer</source>
        <translation>Cliente locale</translation>
    </message>
    <message>
        <source>Document type</source>
        <translation>Tipo documento</translation>
    </message>
    <message>
        <source>Document number</source>
        <translation>Numero documento</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Indirizzo</translation>
    </message>
    <message>
        <source>Fiscal regime</source>
        <translation>Regime fiscale</translation>
    </message>
    <message>
        <source>Postal code</source>
        <translation>Codice postale</translation>
    </message>
    <message>
        <source>Tax ID</source>
        <comment>document type</comment>
        <translation>Codice fiscale</translation>
    </message>
</context>
<context>
    <name>quelby::CustomerList</name>
    <message>
        <source>New customer</source>
        <translation>Nuovo cliente</translation>
    </message>
    <message>
        <source>No data found</source>
        <translation>Nessun dato trovato</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Riprova</translation>
    </message>
    <message>
        <source>Add a new one</source>
        <translation>Aggiungi nuovo</translation>
    </message>
</context>
<context>
    <name>quelby::CustomerSearchForm</name>
    <message>
        <source>Search</source>
        <translation>Cerca</translation>
    </message>
</context>
<context>
    <name>quelby::CustomerTabs</name>
    <message>
        <source>Personal data</source>
        <translation>Dati personali</translation>
    </message>
    <message>
        <source>Delivery info</source>
        <translation>Info consegna</translation>
    </message>
    <message>
        <source>Fiscal data</source>
        <translation>Dati fiscali</translation>
    </message>
    <message>
        <source>Additional info</source>
        <translation>Informazioni aggiuntive</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Seleziona</translation>
    </message>
</context>
<context>
    <name>quelby::DeliveryAddress</name>
    <message>
        <source>Add address</source>
        <translation>Aggiungi indirizzo</translation>
    </message>
    <message>
        <source>Client&apos;s address</source>
        <translation>Indirizzo cliente</translation>
    </message>
    <message>
        <source>Delivery address</source>
        <translation>Indirizzo di consegna</translation>
    </message>
</context>
<context>
    <name>quelby::DeliveryAddressForm</name>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Salva</translation>
    </message>
    <message>
        <source>The form is invalid</source>
        <translation>Il modulo non è valido</translation>
    </message>
</context>
<context>
    <name>quelby::DeliveryAddressItem</name>
    <message>
        <source>Edit</source>
        <translation>Modifica</translation>
    </message>
    <message>
        <source>min(s)</source>
        <translation>min</translation>
    </message>
</context>
<context>
    <name>quelby::DeliveryDetails</name>
    <message>
        <source>min(s)</source>
        <translation>min</translation>
    </message>
    <message>
        <source>Courier</source>
        <translation>Corriere</translation>
    </message>
    <message>
        <source>Delivery details</source>
        <translation>Dettagli consegna</translation>
    </message>
    <message>
        <source>Delivery time</source>
        <translation>Tempo di consegna</translation>
    </message>
    <message>
        <source>Choose a courier</source>
        <translation>Scegli un corriere</translation>
    </message>
    <message>
        <source>External Courier</source>
        <translation>Corriere Esterno</translation>
    </message>
    <message>
        <source>Are you sure you want to send the order to an external courier provider?</source>
        <translation>Sei sicuro di voler inviare l&apos;ordine a un fornitore di corrieri esterno?</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continua</translation>
    </message>
</context>
<context>
    <name>quelby::DismissibleItem</name>
    <message>
        <source>Delete</source>
        <translation>Elimina</translation>
    </message>
</context>
<context>
    <name>quelby::ErrorScreen</name>
    <message>
        <source>We need to resync the data to update the app, please wait a few minutes.</source>
        <translation>È necessario risincronizzare i dati per aggiornare l&apos;app, attendi qualche minuto.</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continua</translation>
    </message>
    <message>
        <source>These records could not be read from the damaged file and were not carried over:</source>
        <translation>Questi record non si sono potuti leggere dal file danneggiato e non sono stati trasferiti:</translation>
    </message>
    <message>
        <source>The whole file</source>
        <translation>L&apos;intero file</translation>
    </message>
    <message>
        <source>%1: rows not written: %2</source>
        <translation>%1: righe non scritte: %2</translation>
    </message>
    <message>
        <source>%1: rows %2 to %3</source>
        <translation>%1: righe dalla %2 alla %3</translation>
    </message>
    <message>
        <source>%1: rows from %2 on</source>
        <translation>%1: righe dalla %2 in poi</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>e altri %1</translation>
    </message>
</context>
<context>
    <name>quelby::ExternalOrderActions</name>
    <message>
        <source>The channel did not confirm the action; it may have taken it. The buttons show what it allows now</source>
        <translation>Il canale non ha confermato l&apos;azione; potrebbe averla eseguita. I pulsanti mostrano cosa consente ora</translation>
    </message>
    <message>
        <source>Unable to retrieve available actions for order</source>
        <translation>Impossibile recuperare le azioni disponibili per l&apos;ordine</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Riprova</translation>
    </message>
</context>
<context>
    <name>quelby::FastPayment</name>
    <message>
        <source>Pay with card</source>
        <translation>Paga con carta</translation>
    </message>
    <message>
        <source>Pay with cash</source>
        <translation>Paga in contanti</translation>
    </message>
    <message>
        <source>Close without payment</source>
        <translation>Chiudi senza pagamento</translation>
    </message>
    <message>
        <source>Order has not been sent to the kitchen yet</source>
        <translation>L&apos;ordine non è ancora stato inviato in cucina</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continua</translation>
    </message>
</context>
<context>
    <name>quelby::FastPaymentConfirm</name>
    <message>
        <source>Are you sure you wish to pay </source>
        <translation>Sei sicuro di voler pagare </translation>
    </message>
    <message>
        <source> with card?</source>
        <translation> con carta?</translation>
    </message>
    <message>
        <source> with cash?</source>
        <translation> in contanti?</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Conferma</translation>
    </message>
    <message>
        <source>Guest left</source>
        <translation>Cliente uscito</translation>
    </message>
    <message>
        <source>On the house</source>
        <translation>Offerto dalla casa</translation>
    </message>
    <message>
        <source>Waiter&apos;s mistake</source>
        <translation>Errore del cameriere</translation>
    </message>
    <message>
        <source>Cash shift closed</source>
        <translation>Turno di cassa chiuso</translation>
    </message>
    <message>
        <source>Dojo payment</source>
        <translation>Pagamento Dojo</translation>
    </message>
</context>
<context>
    <name>quelby::FiscalRegimeDropdown</name>
    <message>
        <source>Fiscal regime</source>
        <translation>Regime fiscale</translation>
    </message>
</context>
<context>
    <name>quelby::FormPlacesAutocomplete</name>
    <message>
        <source>Apply</source>
        <translation>Applica</translation>
    </message>
    <message>
        <source>No delivery to the address</source>
        <translation>Nessuna consegna all&apos;indirizzo</translation>
    </message>
    <message>
        <source>Unable to determine delivery area</source>
        <translation>Impossibile determinare l&apos;area di consegna</translation>
    </message>
</context>
<context>
    <name>quelby::FunctionsButton</name>
    <message>
        <source>Functions</source>
        <translation>Funzioni</translation>
    </message>
</context>
<context>
    <name>quelby::FunctionsList</name>
    <message>
        <source>Add transaction</source>
        <translation>Aggiungi transazione</translation>
    </message>
    <message>
        <source>Finish shift</source>
        <translation>Termina turno</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Cash shift</source>
        <translation>Turno di cassa</translation>
    </message>
    <message>
        <source>User</source>
        <translation>Utente</translation>
    </message>
    <message>
        <source>Reservation</source>
        <translation>Prenotazione</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>Altro</translation>
    </message>
    <message>
        <source>Finish cash shift</source>
        <translation>Termina turno di cassa</translation>
    </message>
    <message>
        <source>Sign out</source>
        <translation>Esci</translation>
    </message>
    <message>
        <source>Add new reservation</source>
        <translation>Aggiungi nuova prenotazione</translation>
    </message>
    <message>
        <source>Open cash drawer</source>
        <translation>Apri cassetto</translation>
    </message>
    <message>
        <source>Couriers report</source>
        <translation>Report corrieri</translation>
    </message>
    <message>
        <source>Order history</source>
        <translation>Cronologia ordini</translation>
    </message>
    <message>
        <source>Print statistics</source>
        <translation>Stampa statistiche</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Impostazioni</translation>
    </message>
</context>
<context>
    <name>quelby::FunctionsOnline</name>
    <message>
        <source>Online ordering</source>
        <translation>Ordini online</translation>
    </message>
    <message>
        <source>Disable online ordering</source>
        <translation>Disabilita ordini online</translation>
    </message>
    <message>
        <source>Enable online ordering</source>
        <translation>Abilita ordini online</translation>
    </message>
    <message>
        <source>The server did not confirm the change; it may have taken it. The button shows what the server holds now</source>
        <translation>Il server non ha confermato la modifica; potrebbe averla applicata. Il pulsante mostra ciò che il server ha ora</translation>
    </message>
</context>
<context>
    <name>quelby::FunctionsScreen</name>
    <message>
        <source>Functions</source>
        <translation>Funzioni</translation>
    </message>
</context>
<context>
    <name>quelby::FunctionsSync</name>
    <message>
        <source>Sync settings</source>
        <translation>Impostazioni di sincronizzazione</translation>
    </message>
    <message>
        <source>An error occured while recieving data</source>
        <translation>Si è verificato un errore durante la ricezione dei dati</translation>
    </message>
    <message>
        <source>Sorry, we have a technical problems right now. Please come back a bit later.</source>
        <translation>Ci scusiamo, al momento abbiamo problemi tecnici. Per favore riprova più tardi.</translation>
    </message>
</context>
<context>
    <name>quelby::HistoryApiScreen</name>
    <message>
        <source>Order history</source>
        <translation>Cronologia ordini</translation>
    </message>
    <message>
        <source>No orders found</source>
        <translation>Nessun ordine trovato</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Oggi</translation>
    </message>
</context>
<context>
    <name>quelby::HistoryFilter</name>
    <message>
        <source>All orders</source>
        <translation>Tutti gli ordini</translation>
    </message>
    <message>
        <source>Cash</source>
        <translation>Contanti</translation>
    </message>
    <message>
        <source>Card</source>
        <translation>Carta</translation>
    </message>
    <message>
        <source>Refunds</source>
        <translation>Rimborsi</translation>
    </message>
</context>
<context>
    <name>quelby::HistoryList</name>
    <message>
        <source>No receipts</source>
        <translation>Nessuno scontrino</translation>
    </message>
</context>
<context>
    <name>quelby::HistoryListItem</name>
    <message>
        <source>Paid</source>
        <translation>Pagato</translation>
    </message>
    <message>
        <source>Closed without payment</source>
        <translation>Chiuso senza pagamento</translation>
    </message>
    <message>
        <source>Canceled</source>
        <translation>Annullato</translation>
    </message>
    <message>
        <source>Table</source>
        <translation>Tavolo</translation>
    </message>
</context>
<context>
    <name>quelby::HistoryPeriod</name>
    <message>
        <source>Today</source>
        <translation>Oggi</translation>
    </message>
</context>
<context>
    <name>quelby::HistoryReceipt</name>
    <message>
        <source>No data found</source>
        <translation>Nessun dato trovato</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Indietro</translation>
    </message>
    <message>
        <source>Receipt</source>
        <translation>Scontrino</translation>
    </message>
    <message>
        <source>Order type</source>
        <translation>Tipo di ordine</translation>
    </message>
    <message>
        <source>On foot or by bike</source>
        <translation>A piedi o in bicicletta</translation>
    </message>
    <message>
        <source>By motorbike</source>
        <translation>In moto</translation>
    </message>
    <message>
        <source>By car</source>
        <translation>In auto</translation>
    </message>
    <message>
        <source>External</source>
        <translation>Esterno</translation>
    </message>
    <message>
        <source>Not selected</source>
        <translation>Non selezionato</translation>
    </message>
    <message>
        <source>Courier type</source>
        <translation>Tipo di corriere</translation>
    </message>
    <message>
        <source>Courier</source>
        <translation>Corriere</translation>
    </message>
    <message>
        <source>External system</source>
        <translation>Sistema esterno</translation>
    </message>
    <message>
        <source>Waiter</source>
        <translation>Cameriere</translation>
    </message>
    <message>
        <source>Customer</source>
        <translation>Cliente</translation>
    </message>
    <message>
        <source>Delivery address</source>
        <translation>Indirizzo di consegna</translation>
    </message>
    <message>
        <source>Opened at</source>
        <translation>Aperto alle</translation>
    </message>
    <message>
        <source>Printed at</source>
        <translation>Stampato alle</translation>
    </message>
    <message>
        <source>Delivered</source>
        <translation>Consegnato</translation>
    </message>
    <message>
        <source>Pick-up time</source>
        <translation>Orario di ritiro</translation>
    </message>
    <message>
        <source>Receipt is closed</source>
        <translation>Scontrino chiuso</translation>
    </message>
    <message>
        <source>Table</source>
        <translation>Tavolo</translation>
    </message>
    <message>
        <source>Number of guests</source>
        <translation>Numero di ospiti</translation>
    </message>
    <message>
        <source>TBAI:</source>
        <translation>TBAI:</translation>
    </message>
    <message>
        <source>Sum:</source>
        <translation>Somma:</translation>
    </message>
    <message>
        <source>Discount</source>
        <translation>Sconto</translation>
    </message>
    <message>
        <source>Subtotal</source>
        <translation>Subtotale</translation>
    </message>
    <message>
        <source>Delivery</source>
        <translation>Consegna</translation>
    </message>
    <message>
        <source>Service charge</source>
        <translation>Costo del servizio</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>Totale</translation>
    </message>
    <message>
        <source>Tips</source>
        <translation>Mancia</translation>
    </message>
    <message>
        <source>Payment</source>
        <translation>Pagamento</translation>
    </message>
    <message>
        <source>Guest left</source>
        <translation>Cliente uscito</translation>
    </message>
    <message>
        <source>On the house</source>
        <translation>Offerto dalla casa</translation>
    </message>
    <message>
        <source>Waiter&apos;s mistake</source>
        <translation>Errore cameriere</translation>
    </message>
    <message>
        <source>Cash shift closed</source>
        <translation>Turno cassa chiuso</translation>
    </message>
    <message>
        <source>Waste</source>
        <translation>Scarto</translation>
    </message>
    <message>
        <source>No reason</source>
        <translation>Nessun motivo</translation>
    </message>
    <message>
        <source>Closed without payment</source>
        <translation>Chiuso senza pagamento</translation>
    </message>
    <message>
        <source>Canceled</source>
        <translation>Annullato</translation>
    </message>
    <message>
        <source>Do you want to cancel this order and refund payment?</source>
        <translation>Vuoi annullare questo ordine e rimborsare il pagamento?</translation>
    </message>
    <message>
        <source>An error occured while recieving data</source>
        <translation>Si è verificato un errore durante la ricezione dei dati</translation>
    </message>
</context>
<context>
    <name>quelby::HistoryReceiptCartHeader</name>
    <message>
        <source>Name</source>
        <translation>Nome</translation>
    </message>
    <message>
        <source>Quantity</source>
        <translation>Quantità</translation>
    </message>
    <message>
        <source>Price</source>
        <translation>Prezzo</translation>
    </message>
    <message>
        <source>Subtotal</source>
        <translation>Subtotale</translation>
    </message>
</context>
<context>
    <name>quelby::HistoryReceiptPaymentRow</name>
    <message>
        <source>This returns the whole card payment of %1; %2 will then be due</source>
        <translation>Questo restituisce l&apos;intero pagamento con carta di %1; poi resteranno da pagare %2</translation>
    </message>
    <message>
        <source>Paid</source>
        <translation>Pagato</translation>
    </message>
    <message>
        <source>Canceled</source>
        <translation>Annullato</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>Resto</translation>
    </message>
    <message>
        <source>Dojo refund</source>
        <translation>Rimborso Dojo</translation>
    </message>
    <message>
        <source>An error occured while recieving data</source>
        <translation>Si è verificato un errore durante la ricezione dei dati</translation>
    </message>
    <message>
        <source>The terminal approved the refund, but its payment was not found: it is not recorded.</source>
        <translation>Il terminale ha approvato il rimborso, ma il suo pagamento non è stato trovato: non è registrato.</translation>
    </message>
</context>
<context>
    <name>quelby::HistoryReceiptPrint</name>
    <message>
        <source>Print the receipt</source>
        <translation>Stampa lo scontrino</translation>
    </message>
    <message>
        <source>Print a detailed receipt</source>
        <translation>Stampa scontrino dettagliato</translation>
    </message>
    <message>
        <source>Send to email</source>
        <translation>Invia per email</translation>
    </message>
    <message>
        <source>An error occured while recieving data</source>
        <translation>Si è verificato un errore durante la ricezione dei dati</translation>
    </message>
</context>
<context>
    <name>quelby::KitchenBarMenu</name>
    <message>
        <source>Order history</source>
        <translation>Cronologia ordini</translation>
    </message>
</context>
<context>
    <name>quelby::KitchenFilter</name>
    <message>
        <source>Order type</source>
        <translation>Tipo di ordine</translation>
    </message>
    <message>
        <source>All orders</source>
        <translation>Tutti gli ordini</translation>
    </message>
    <message>
        <source>Status board</source>
        <translation>Stato cucina</translation>
    </message>
</context>
<context>
    <name>quelby::KitchenForm</name>
    <message>
        <source>The kitchen ticket failed</source>
        <translation>La comanda non è stata stampata</translation>
    </message>
    <message>
        <source>The kitchen ticket may have printed</source>
        <translation>La comanda potrebbe essere stata stampata</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Conferma</translation>
    </message>
    <message>
        <source>The order item not found, try to repeat the action</source>
        <translation>Elemento dell&apos;ordine non trovato, riprova l&apos;azione</translation>
    </message>
    <message>
        <source>Unexpected error ocurred</source>
        <translation>Si è verificato un errore imprevisto</translation>
    </message>
</context>
<context>
    <name>quelby::KitchenPage</name>
    <message>
        <source>All orders are completed</source>
        <translation>Tutti gli ordini sono completati</translation>
    </message>
</context>
<context>
    <name>quelby::ListCutNote</name>
    <message>
        <source>The list is too long: only its first %1 entries are shown.</source>
        <translation>L&apos;elenco è troppo lungo: vengono mostrate solo le prime %1 voci.</translation>
    </message>
</context>
<context>
    <name>quelby::LockTime</name>
    <message>
        <source>min(s)</source>
        <translation>min</translation>
    </message>
    <message>
        <source>sec(s)</source>
        <translation>sec</translation>
    </message>
</context>
<context>
    <name>quelby::LoginForm</name>
    <message>
        <source>You don&apos;t have access to any restaurants</source>
        <translation>Non hai accesso a nessun ristorante</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>ok</source>
        <translation>ok</translation>
    </message>
    <message>
        <source>An error occured while recieving data</source>
        <translation>Si è verificato un errore durante la ricezione dei dati</translation>
    </message>
    <message>
        <source>Enter your data to access your account</source>
        <translation>Inserisci i tuoi dati per accedere al tuo account</translation>
    </message>
    <message>
        <source>Enter your email</source>
        <translation>Inserisci la tua email</translation>
    </message>
    <message>
        <source>Enter your password</source>
        <translation>Inserisci la password</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continua</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>Accedi</translation>
    </message>
</context>
<context>
    <name>quelby::LoginScreen</name>
    <message>
        <source>Start cash shift</source>
        <translation>Inizia turno di cassa</translation>
    </message>
    <message>
        <source>Start shift</source>
        <translation>Inizia turno</translation>
    </message>
    <message>
        <source>ok</source>
        <translation>ok</translation>
    </message>
    <message>
        <source>Your session has ended; sign in again</source>
        <translation>La sessione è terminata; accedi di nuovo</translation>
    </message>
</context>
<context>
    <name>quelby::MenuAddForm</name>
    <message>
        <source>Subtotal:</source>
        <translation>Subtotale:</translation>
    </message>
    <message>
        <source>Add to the order</source>
        <translation>Aggiungi all&apos;ordine</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>Custom price</source>
        <translation>Prezzo personalizzato</translation>
    </message>
    <message>
        <source>Weight</source>
        <translation>Peso</translation>
    </message>
    <message>
        <source>%1 category must have %2 option(s) selected.</source>
        <translation>La categoria %1 deve avere %2 opzione/i selezionata/e.</translation>
    </message>
</context>
<context>
    <name>quelby::MenuAddScreen</name>
    <message>
        <source>Modifiers</source>
        <translation>Modificatori</translation>
    </message>
</context>
<context>
    <name>quelby::MenuApiScreen</name>
    <message>
        <source>options</source>
        <translation>opzioni</translation>
    </message>
    <message>
        <source>Out of stock</source>
        <translation>Esaurito</translation>
    </message>
    <message>
        <source>In stock</source>
        <translation>Disponibile</translation>
    </message>
    <message>
        <source>Menu</source>
        <translation>Menu</translation>
    </message>
</context>
<context>
    <name>quelby::MenuHeader</name>
    <message>
        <source>Promotions</source>
        <translation>Promozioni</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Indietro</translation>
    </message>
    <message>
        <source>All products</source>
        <translation>Tutti i prodotti</translation>
    </message>
</context>
<context>
    <name>quelby::MenuKeypadPrompt</name>
    <message>
        <source>Fill in the field</source>
        <translation>Compila il campo</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continua</translation>
    </message>
</context>
<context>
    <name>quelby::MenuModifiers</name>
    <message>
        <source>Extra</source>
        <translation>Extra</translation>
    </message>
    <message>
        <source>Maximum: </source>
        <translation>Massimo: </translation>
    </message>
</context>
<context>
    <name>quelby::MenuOptionCategories</name>
    <message>
        <source>No category</source>
        <translation>Nessuna categoria</translation>
    </message>
</context>
<context>
    <name>quelby::MenuPick</name>
    <message>
        <source>Weight</source>
        <translation>Peso</translation>
    </message>
    <message>
        <source>Custom price</source>
        <translation>Prezzo personalizzato</translation>
    </message>
    <message>
        <source>Modifiers</source>
        <translation>Modificatori</translation>
    </message>
</context>
<context>
    <name>quelby::MenuPriceForm</name>
    <message>
        <source>Price of the dish</source>
        <translation>Prezzo del piatto</translation>
    </message>
</context>
<context>
    <name>quelby::MenuScreen</name>
    <message>
        <source>An error occured while recieving data</source>
        <translation>Si è verificato un errore durante la ricezione dei dati</translation>
    </message>
    <message>
        <source>All products</source>
        <translation>Tutti i prodotti</translation>
    </message>
    <message>
        <source>Back to order</source>
        <translation>Torna all&apos;ordine</translation>
    </message>
    <message>
        <source>Promotions and bonuses</source>
        <translation>Promozioni e bonus</translation>
    </message>
</context>
<context>
    <name>quelby::MenuWeightForm</name>
    <message>
        <source>Weight of the dish in grams</source>
        <translation>Peso del piatto in grammi</translation>
    </message>
</context>
<context>
    <name>quelby::NetworkFailure</name>
    <message>
        <source>Login</source>
        <translation>Accedi</translation>
    </message>
    <message>
        <source>retry</source>
        <translation>Riprova</translation>
    </message>
    <message>
        <source>The server did not confirm the action; it may have taken it. The order shows what the server holds now</source>
        <translation>Il server non ha confermato l&apos;azione; potrebbe averla eseguita. L&apos;ordine mostra ciò che il server ha ora</translation>
    </message>
    <message>
        <source>The server did not confirm the action; it may have taken it. The list shows what the server holds now</source>
        <translation>Il server non ha confermato l&apos;azione; potrebbe averla eseguita. L&apos;elenco mostra ciò che il server ha ora</translation>
    </message>
</context>
<context>
    <name>quelby::NewOrderDropdown</name>
    <message>
        <source>New order</source>
        <translation>Nuovo ordine</translation>
    </message>
    <message>
        <source>An error occured while recieving data</source>
        <translation>Si è verificato un errore durante la ricezione dei dati</translation>
    </message>
    <message>
        <source>ok</source>
        <translation>ok</translation>
    </message>
</context>
<context>
    <name>quelby::NoOrder</name>
    <message>
        <source>Back</source>
        <translation>Indietro</translation>
    </message>
    <message>
        <source>The order not found</source>
        <translation>Ordine non trovato</translation>
    </message>
    <message>
        <source>The information may be out of date, please get back and try again</source>
        <translation>Le informazioni potrebbero non essere aggiornate, torna indietro e riprova</translation>
    </message>
</context>
<context>
    <name>quelby::NotificationToast</name>
    <message>
        <source>Start of user shift</source>
        <translation>Inizio turno utente</translation>
    </message>
    <message>
        <source>End of user shift</source>
        <translation>Fine turno utente</translation>
    </message>
    <message>
        <source>Reservation</source>
        <translation>Prenotazione</translation>
    </message>
    <message>
        <source>New online reservation</source>
        <translation>Nuova prenotazione online</translation>
    </message>
    <message>
        <source>The dish is ready</source>
        <translation>Il piatto è pronto</translation>
    </message>
</context>
<context>
    <name>quelby::NotificationsList</name>
    <message>
        <source>Notifications</source>
        <translation>Notifiche</translation>
    </message>
    <message>
        <source>The list is empty</source>
        <translation>La lista è vuota</translation>
    </message>
    <message>
        <source>Start of user shift</source>
        <translation>Inizio turno utente</translation>
    </message>
    <message>
        <source>End of user shift</source>
        <translation>Fine turno utente</translation>
    </message>
    <message>
        <source>Reservation</source>
        <translation>Prenotazione</translation>
    </message>
    <message>
        <source>New online reservation</source>
        <translation>Nuova prenotazione online</translation>
    </message>
    <message>
        <source>The dish is ready</source>
        <translation>Il piatto è pronto</translation>
    </message>
</context>
<context>
    <name>quelby::OrderActionButton</name>
    <message>
        <source>External Courier</source>
        <translation>Corriere Esterno</translation>
    </message>
    <message>
        <source>Deliver</source>
        <translation>Consegna</translation>
    </message>
    <message>
        <source>Delivered</source>
        <translation>Consegnato</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Chiudi</translation>
    </message>
    <message>
        <source>Proceed to payment</source>
        <translation>Procedi al pagamento</translation>
    </message>
    <message>
        <source>An error occured while recieving data</source>
        <translation>Si è verificato un errore durante la ricezione dei dati</translation>
    </message>
    <message>
        <source>Order has not been sent to the kitchen yet</source>
        <translation>L&apos;ordine non è ancora stato inviato in cucina</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continua</translation>
    </message>
    <message>
        <source>Are you sure you want to send the order to an external courier provider?</source>
        <translation>Sei sicuro di voler inviare l&apos;ordine a un fornitore di corrieri esterno?</translation>
    </message>
    <message>
        <source>The courier service did not confirm the hand-over; it may have taken the order. The order stays with the external courier</source>
        <translation>Il servizio di consegna non ha confermato il passaggio; potrebbe aver preso l&apos;ordine. L&apos;ordine resta al corriere esterno</translation>
    </message>
</context>
<context>
    <name>quelby::OrderActions</name>
    <message>
        <source> Receipt comment</source>
        <translation> Commento scontrino</translation>
    </message>
    <message>
        <source>How many people to split the bill into?</source>
        <translation>In quante persone dividere il conto?</translation>
    </message>
    <message>
        <source>Which dishes would you like to pay for?</source>
        <translation>Quali piatti vorresti pagare?</translation>
    </message>
    <message>
        <source>Leave a comment</source>
        <translation>Lascia un commento</translation>
    </message>
    <message>
        <source>Change table</source>
        <translation>Cambia tavolo</translation>
    </message>
    <message>
        <source>Change the order type</source>
        <translation>Cambia tipo di ordine</translation>
    </message>
    <message>
        <source>Change guest count</source>
        <translation>Cambia numero ospiti</translation>
    </message>
    <message>
        <source>Change waiter</source>
        <translation>Cambia cameriere</translation>
    </message>
    <message>
        <source>Split the order</source>
        <translation>Dividi l&apos;ordine</translation>
    </message>
    <message>
        <source>Delete split</source>
        <translation>Elimina divisione</translation>
    </message>
    <message>
        <source>Partial payment</source>
        <translation>Pagamento parziale</translation>
    </message>
    <message>
        <source>Print all</source>
        <translation>Stampa tutto</translation>
    </message>
    <message>
        <source>Receipt</source>
        <translation>Scontrino</translation>
    </message>
    <message>
        <source>Unsold goods disposal</source>
        <translation>Smaltimento merce invenduta</translation>
    </message>
    <message>
        <source>Clear order</source>
        <translation>Svuota ordine</translation>
    </message>
    <message>
        <source>Order type</source>
        <translation>Tipo di ordine</translation>
    </message>
    <message>
        <source>Number of guests</source>
        <translation>Numero di ospiti</translation>
    </message>
    <message>
        <source>By dishes</source>
        <translation>Per piatti</translation>
    </message>
    <message>
        <source>Equally</source>
        <translation>In parti uguali</translation>
    </message>
    <message>
        <source>Choose a waiter</source>
        <translation>Scegli un cameriere</translation>
    </message>
    <message>
        <source>Order has not been sent to the kitchen yet</source>
        <translation>L&apos;ordine non è ancora stato inviato in cucina</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continua</translation>
    </message>
</context>
<context>
    <name>quelby::OrderAgeCell</name>
    <message>
        <source>hour(s)</source>
        <translation>ore</translation>
    </message>
    <message>
        <source>min(s)</source>
        <translation>min</translation>
    </message>
</context>
<context>
    <name>quelby::OrderAppBar</name>
    <message>
        <source>Orders</source>
        <translation>Ordini</translation>
    </message>
    <message>
        <source>Tables</source>
        <translation>Tavoli</translation>
    </message>
    <message>
        <source>POS</source>
        <translation>POS</translation>
    </message>
</context>
<context>
    <name>quelby::OrderBar</name>
    <message>
        <source>Orders</source>
        <translation>Ordini</translation>
    </message>
    <message>
        <source>Receipt</source>
        <translation>Scontrino</translation>
    </message>
    <message>
        <source>Customer</source>
        <translation>Cliente</translation>
    </message>
    <message>
        <source>Delivery</source>
        <translation>Consegna</translation>
    </message>
    <message>
        <source>Takeout</source>
        <translation>Da asporto</translation>
    </message>
</context>
<context>
    <name>quelby::OrderCard</name>
    <message>
        <source>Serving #</source>
        <translation>Servizio #</translation>
    </message>
</context>
<context>
    <name>quelby::OrderCourierScreen</name>
    <message>
        <source>Order created</source>
        <translation>Ordine creato</translation>
    </message>
    <message>
        <source>Order processed</source>
        <translation>Ordine in elaborazione</translation>
    </message>
    <message>
        <source>Mark as Delivering</source>
        <translation>Segna come In consegna</translation>
    </message>
    <message>
        <source>Mark as Delivering?</source>
        <translation>Segnare come In consegna?</translation>
    </message>
    <message>
        <source>Mark as Delivered</source>
        <translation>Segna come Consegnato</translation>
    </message>
    <message>
        <source>Mark as Delivered?</source>
        <translation>Segnare come Consegnato?</translation>
    </message>
    <message>
        <source>Order delivered</source>
        <translation>Ordine consegnato</translation>
    </message>
    <message>
        <source>Order processing</source>
        <translation>Ordine in elaborazione</translation>
    </message>
    <message>
        <source>Order #</source>
        <translation>Ordine n.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Sì</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>Home</translation>
    </message>
</context>
<context>
    <name>quelby::OrderDeliveryTime</name>
    <message>
        <source>in</source>
        <translation>tra</translation>
    </message>
    <message>
        <source>ago</source>
        <translation>fa</translation>
    </message>
</context>
<context>
    <name>quelby::OrderDropdown</name>
    <message>
        <source>Order #</source>
        <translation>Ordine n.</translation>
    </message>
    <message>
        <source>Create new</source>
        <translation>Crea nuovo</translation>
    </message>
    <message>
        <source>An error occured while recieving data</source>
        <translation>Si è verificato un errore durante la ricezione dei dati</translation>
    </message>
</context>
<context>
    <name>quelby::OrderFailure</name>
    <message>
        <source>An error occured while recieving data</source>
        <translation>Si è verificato un errore durante la ricezione dei dati</translation>
    </message>
</context>
<context>
    <name>quelby::OrderFilter</name>
    <message>
        <source>All orders</source>
        <translation>Tutti gli ordini</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Nuovo</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Pronto</translation>
    </message>
    <message>
        <source>En route</source>
        <translation>In consegna</translation>
    </message>
    <message>
        <source>Delivered</source>
        <translation>Consegnato</translation>
    </message>
    <message>
        <source>External</source>
        <translation>Esterno</translation>
    </message>
</context>
<context>
    <name>quelby::OrderItemAction</name>
    <message>
        <source>Start</source>
        <translation>Inizia</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fatto</translation>
    </message>
    <message>
        <source>Do you want to cancel this dish?</source>
        <translation>Vuoi annullare questo piatto?</translation>
    </message>
    <message>
        <source>Start cooking</source>
        <translation>Inizia la preparazione</translation>
    </message>
    <message>
        <source>An error occured while recieving data</source>
        <translation>Si è verificato un errore durante la ricezione dei dati</translation>
    </message>
</context>
<context>
    <name>quelby::OrderItemActionConfirm</name>
    <message>
        <source>Cancel dish</source>
        <translation>Annulla piatto</translation>
    </message>
</context>
<context>
    <name>quelby::OrderItemForm</name>
    <message>
        <source>Hide</source>
        <translation>Nascondi</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Commento</translation>
    </message>
    <message>
        <source>Promotion: </source>
        <translation>Promozione: </translation>
    </message>
    <message>
        <source>Sent to kitchen (uneditable)</source>
        <translation>Inviato in cucina (non modificabile)</translation>
    </message>
    <message>
        <source>Quantity</source>
        <translation>Quantità</translation>
    </message>
    <message>
        <source>Weight</source>
        <translation>Peso</translation>
    </message>
    <message>
        <source>Custom price</source>
        <translation>Prezzo personalizzato</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Nessuno</translation>
    </message>
    <message>
        <source>The dish is being cooked</source>
        <translation>Il piatto è in preparazione</translation>
    </message>
    <message>
        <source>The dish is ready</source>
        <translation>Il piatto è pronto</translation>
    </message>
    <message>
        <source>The dish is delivered</source>
        <translation>Il piatto è stato consegnato</translation>
    </message>
    <message>
        <source>The dish is canceled by the kitchen</source>
        <translation>Il piatto è stato annullato dalla cucina</translation>
    </message>
    <message>
        <source>(Uneditable)</source>
        <translation>(Non modificabile)</translation>
    </message>
    <message>
        <source>Modifiers</source>
        <translation>Modificatori</translation>
    </message>
</context>
<context>
    <name>quelby::OrderItems</name>
    <message>
        <source>Order information</source>
        <translation>Informazioni ordine</translation>
    </message>
</context>
<context>
    <name>quelby::OrderListHeader</name>
    <message>
        <source>Created</source>
        <translation>Creato</translation>
    </message>
    <message>
        <source>Delivery time</source>
        <translation>Tempo di consegna</translation>
    </message>
    <message>
        <source>Order</source>
        <translation>Ordine</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Stato</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>Totale</translation>
    </message>
</context>
<context>
    <name>quelby::OrderMapBtn</name>
    <message>
        <source>Unable to launch </source>
        <translation>Impossibile aprire </translation>
    </message>
    <message>
        <source>Get way</source>
        <translation>Ottieni percorso</translation>
    </message>
</context>
<context>
    <name>quelby::OrderScreen</name>
    <message>
        <source>Client is not selected</source>
        <translation>Cliente non selezionato</translation>
    </message>
    <message>
        <source>Order has not been sent to the kitchen yet</source>
        <translation>L&apos;ordine non è ancora stato inviato in cucina</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continua</translation>
    </message>
    <message>
        <source>Delivery to the specified address is not available.</source>
        <translation>La consegna all&apos;indirizzo specificato non è disponibile.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>quelby::OrderStatusBox</name>
    <message>
        <source>New</source>
        <translation>Nuovo</translation>
    </message>
    <message>
        <source>Preparation</source>
        <translation>In preparazione</translation>
    </message>
    <message>
        <source>Ready to pay</source>
        <translation>Pronto per il pagamento</translation>
    </message>
    <message>
        <source>Paid</source>
        <translation>Pagato</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Pronto</translation>
    </message>
    <message>
        <source>En route</source>
        <translation>In consegna</translation>
    </message>
    <message>
        <source>Delivered</source>
        <translation>Consegnato</translation>
    </message>
</context>
<context>
    <name>quelby::OrderTypeDropdown</name>
    <message>
        <source>All orders</source>
        <translation>Tutti gli ordini</translation>
    </message>
    <message>
        <source>Order type</source>
        <translation>Tipo di ordine</translation>
    </message>
</context>
<context>
    <name>quelby::OrdersApiScreen</name>
    <message>
        <source>No orders found</source>
        <translation>Nessun ordine trovato</translation>
    </message>
    <message>
        <source>Pending orders</source>
        <translation>Ordini in attesa</translation>
    </message>
    <message>
        <source>Active tables</source>
        <translation>Tavoli attivi</translation>
    </message>
    <message>
        <source>Delivery</source>
        <translation>Consegna</translation>
    </message>
    <message>
        <source>Pick-up order</source>
        <translation>Ordine da asporto</translation>
    </message>
    <message>
        <source>no items</source>
        <translation>nessun elemento</translation>
    </message>
    <message>
        <source>1 item</source>
        <translation>1 articolo</translation>
    </message>
    <message>
        <source> items</source>
        <translation> articoli</translation>
    </message>
    <message>
        <source>min(s)</source>
        <translation>min</translation>
    </message>
    <message>
        <source>Order #</source>
        <translation>Ordine n.</translation>
    </message>
    <message>
        <source>Pending payment</source>
        <translation>Pagamento in attesa</translation>
    </message>
    <message>
        <source>person</source>
        <translation>persona</translation>
    </message>
    <message>
        <source>pendng</source>
        <comment>several orders</comment>
        <translation>in attesa</translation>
    </message>
    <message>
        <source>pendng</source>
        <comment>one order</comment>
        <translation>in attesa</translation>
    </message>
</context>
<context>
    <name>quelby::OrdersCourierScreen</name>
    <message>
        <source>Orders</source>
        <translation>Ordini</translation>
    </message>
    <message>
        <source>Order history</source>
        <translation>Cronologia ordini</translation>
    </message>
    <message>
        <source>Created</source>
        <translation>Creato</translation>
    </message>
    <message>
        <source>Processed</source>
        <translation>In elaborazione</translation>
    </message>
    <message>
        <source>Ready to delivery</source>
        <translation>Pronto per la consegna</translation>
    </message>
    <message>
        <source>Delivering</source>
        <translation>In consegna</translation>
    </message>
    <message>
        <source>Delivered</source>
        <translation>Consegnato</translation>
    </message>
    <message>
        <source>Processing</source>
        <translation>In elaborazione</translation>
    </message>
    <message>
        <source>No orders found</source>
        <translation>Nessun ordine trovato</translation>
    </message>
    <message>
        <source>Customer’s purchase reports will appear here</source>
        <translation>I rapporti degli acquisti del cliente appariranno qui</translation>
    </message>
</context>
<context>
    <name>quelby::OrdersScreen</name>
    <message>
        <source>Your orders will be here</source>
        <translation>I tuoi ordini appariranno qui</translation>
    </message>
    <message>
        <source>Previous days</source>
        <translation>Giorni precedenti</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Oggi</translation>
    </message>
</context>
<context>
    <name>quelby::PartPaymentForm</name>
    <message>
        <source>Proceed to payment</source>
        <translation>Procedi al pagamento</translation>
    </message>
</context>
<context>
    <name>quelby::PassForm</name>
    <message>
        <source>Sorry, we have technical problems right now. Please come back a bit later.</source>
        <translation>Ci scusiamo, al momento abbiamo problemi tecnici. Per favore riprova più tardi.</translation>
    </message>
    <message>
        <source>Invalid pin</source>
        <translation>PIN non valido</translation>
    </message>
</context>
<context>
    <name>quelby::PassGate</name>
    <message>
        <source>Enter authorization PIN</source>
        <translation>Inserisci PIN di autorizzazione</translation>
    </message>
</context>
<context>
    <name>quelby::PaymentBlock</name>
    <message>
        <source>Payment</source>
        <translation>Pagamento</translation>
    </message>
    <message>
        <source>Cash</source>
        <translation>Contanti</translation>
    </message>
    <message>
        <source>Card</source>
        <translation>Carta</translation>
    </message>
    <message>
        <source>Bill request</source>
        <translation>Richiesta conto</translation>
    </message>
</context>
<context>
    <name>quelby::PaymentDiscount</name>
    <message>
        <source>%</source>
        <translation>%</translation>
    </message>
</context>
<context>
    <name>quelby::PaymentDojo</name>
    <message>
        <source>The card payment could not be written down; nothing was sent to the terminal: %1</source>
        <translation>Non è stato possibile registrare il pagamento con carta; non è stato inviato nulla al terminale: %1</translation>
    </message>
    <message>
        <source>Send transaction to terminal...</source>
        <translation>Invio transazione al terminale...</translation>
    </message>
    <message>
        <source>Get transaction details...</source>
        <translation>Recupero dettagli transazione...</translation>
    </message>
    <message>
        <source>The POS is offline. Check your network and try again or continue without terminal.</source>
        <translation>Il POS è offline. Controlla la tua rete e riprova oppure continua senza terminale.</translation>
    </message>
    <message>
        <source>Unable to send transaction to terminal</source>
        <translation>Impossibile inviare la transazione al terminale</translation>
    </message>
    <message>
        <source>Invalid terminal credentials</source>
        <translation>Credenziali terminale non valide</translation>
    </message>
    <message>
        <source>Proceed with the order payment without terminal?</source>
        <translation>Procedere con il pagamento dell&apos;ordine senza terminale?</translation>
    </message>
    <message>
        <source>Please, verify signature.</source>
        <translation>Per favore, verifica la firma.</translation>
    </message>
    <message>
        <source>Transaction is timed out.</source>
        <translation>Transazione scaduta.</translation>
    </message>
    <message>
        <source>Terminal message: </source>
        <translation>Messaggio terminale: </translation>
    </message>
    <message>
        <source>An error occurred: </source>
        <translation>Si è verificato un errore: </translation>
    </message>
    <message>
        <source>Transaction has not been successful.</source>
        <translation>La transazione non è andata a buon fine.</translation>
    </message>
    <message>
        <source>Transaction has been successful.</source>
        <translation>La transazione è stata completata con successo.</translation>
    </message>
    <message>
        <source>Signature accepted?</source>
        <translation>Firma accettata?</translation>
    </message>
    <message>
        <source>Please, choose the transaction result.</source>
        <translation>Per favore, scegli il risultato della transazione.</translation>
    </message>
    <message>
        <source>Transaction successful?</source>
        <translation>Transazione riuscita?</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Chiudi</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continua</translation>
    </message>
    <message>
        <source>Decline</source>
        <translation>Rifiuta</translation>
    </message>
    <message>
        <source>Accept</source>
        <translation>Accetta</translation>
    </message>
    <message>
        <source>Unsuccessful</source>
        <translation>Non riuscito</translation>
    </message>
    <message>
        <source>Successful</source>
        <translation>Riuscito</translation>
    </message>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Sì</translation>
    </message>
</context>
<context>
    <name>quelby::PaymentForm</name>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Yes, charged</source>
        <translation>Sì, addebitato</translation>
    </message>
    <message>
        <source>Cancel it at the terminal</source>
        <translation>Annullalo sul terminale</translation>
    </message>
    <message>
        <source>A card payment of %1 was started at terminal %2 at %3 and its answer was lost. Check the terminal: was it charged?</source>
        <translation>Un pagamento con carta di %1 è stato avviato sul terminale %2 alle %3 e la sua risposta è andata persa. Controlla il terminale: è stato addebitato?</translation>
    </message>
    <message>
        <source>Waiting for the card payment of %1 started at terminal %2 at %3.</source>
        <translation>In attesa del pagamento con carta di %1 avviato sul terminale %2 alle %3.</translation>
    </message>
    <message>
        <source>Dojo payment</source>
        <translation>Pagamento Dojo</translation>
    </message>
    <message>
        <source>An error occured while recieving data</source>
        <translation>Si è verificato un errore durante la ricezione dei dati</translation>
    </message>
    <message>
        <source>Subtotal:</source>
        <translation>Subtotale:</translation>
    </message>
    <message>
        <source>Tips</source>
        <translation>Mancia</translation>
    </message>
    <message>
        <source>Discount</source>
        <translation>Sconto</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>Totale</translation>
    </message>
    <message>
        <source>Pay</source>
        <translation>Paga</translation>
    </message>
    <message>
        <source>Close without payment</source>
        <translation>Chiudi senza pagamento</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>Guest left</source>
        <translation>Cliente uscito</translation>
    </message>
    <message>
        <source>On the house</source>
        <translation>Offerto dalla casa</translation>
    </message>
    <message>
        <source>Waiter&apos;s mistake</source>
        <translation>Errore del cameriere</translation>
    </message>
    <message>
        <source>Cash shift closed</source>
        <translation>Turno di cassa chiuso</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>max.</source>
        <translation>max.</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>Resto</translation>
    </message>
    <message>
        <source>Overpaid:</source>
        <translation>Pagato in eccesso:</translation>
    </message>
    <message>
        <source>Refund the surplus from the receipt history.</source>
        <translation>Rimborsa l&apos;eccedenza dallo storico delle ricevute.</translation>
    </message>
    <message>
        <source>Only %1 of the discount can be taken off: a discount comes off the items, not off the service or delivery charge.</source>
        <translation>Si possono scontare solo %1: uno sconto si applica agli articoli, non al costo del servizio né a quello di consegna.</translation>
    </message>
    <message>
        <source>The payment is recorded: %1 is still due</source>
        <translation>Il pagamento è registrato: restano %1 da pagare</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>quelby::PaymentMethod</name>
    <message>
        <source>Payment method</source>
        <translation>Metodo di pagamento</translation>
    </message>
    <message>
        <source>Other payment methods</source>
        <translation>Altri metodi di pagamento</translation>
    </message>
    <message>
        <source>Order total</source>
        <translation>Totale ordine</translation>
    </message>
    <message>
        <source>Delivery</source>
        <translation>Consegna</translation>
    </message>
    <message>
        <source>Cash</source>
        <translation>Contanti</translation>
    </message>
    <message>
        <source>Card</source>
        <translation>Carta</translation>
    </message>
</context>
<context>
    <name>quelby::PaymentPrintDropdown</name>
    <message>
        <source>Print the receipt</source>
        <translation>Stampa lo scontrino</translation>
    </message>
    <message>
        <source>Print a detailed receipt</source>
        <translation>Stampa scontrino dettagliato</translation>
    </message>
    <message>
        <source>Do not print the receipt</source>
        <translation>Non stampare lo scontrino</translation>
    </message>
</context>
<context>
    <name>quelby::PaymentScreen</name>
    <message>
        <source>Back</source>
        <translation>Indietro</translation>
    </message>
    <message>
        <source>Order #</source>
        <translation>Ordine n.</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>Resto</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>quelby::PendingPaymentBlock</name>
    <message>
        <source>There is a pending amount in this order to be payed in order to confirm it.</source>
        <translation>C&apos;è un importo in sospeso in questo ordine da pagare per confermarlo.</translation>
    </message>
    <message>
        <source>Payed</source>
        <translation>Pagato</translation>
    </message>
    <message>
        <source>Pending amount</source>
        <translation>Importo in sospeso</translation>
    </message>
</context>
<context>
    <name>quelby::PinCheckForm</name>
    <message>
        <source>Enter your PIN</source>
        <translation>Inserisci il PIN</translation>
    </message>
    <message>
        <source>Invalid pin</source>
        <translation>PIN non valido</translation>
    </message>
</context>
<context>
    <name>quelby::PinSetForm</name>
    <message>
        <source>Create PIN</source>
        <translation>Crea PIN</translation>
    </message>
    <message>
        <source>Re-enter your PIN</source>
        <translation>Reinserisci il PIN</translation>
    </message>
    <message>
        <source>Pin codes do not match</source>
        <translation>I codici PIN non corrispondono</translation>
    </message>
</context>
<context>
    <name>quelby::PrintButton</name>
    <message>
        <source>Send to kitchen</source>
        <translation>Invia in cucina</translation>
    </message>
    <message>
        <source>Receipt</source>
        <translation>Scontrino</translation>
    </message>
</context>
<context>
    <name>quelby::PrintQueue</name>
    <message>
        <source>The kitchen ticket may or may not have printed. Check with the kitchen: its lines are offered again in &quot;Send to kitchen&quot;.</source>
        <translation>La comanda potrebbe essere stata stampata oppure no. Verifica con la cucina: i suoi articoli sono di nuovo proposti in &quot;Invia in cucina&quot;.</translation>
    </message>
    <message>
        <source>No printer found</source>
        <translation>Nessuna stampante trovata</translation>
    </message>
    <message>
        <source>Unable to connect printer</source>
        <translation>Impossibile connettere la stampante</translation>
    </message>
    <message>
        <source>Unable to print</source>
        <translation>Impossibile stampare</translation>
    </message>
    <message>
        <source>Printing canceled</source>
        <translation>Stampa annullata</translation>
    </message>
    <message>
        <source>The printer did not confirm the document; it may have printed. Check the printer before printing again</source>
        <translation>La stampante non ha confermato il documento; potrebbe averlo stampato. Controllare la stampante prima di stampare di nuovo</translation>
    </message>
    <message>
        <source>Unable to get TBAI, the receipt will be printed without it</source>
        <translation>Impossibile ottenere TBAI, lo scontrino verrà stampato senza</translation>
    </message>
    <message>
        <source>An error occured while printing data</source>
        <translation>Si è verificato un errore durante la stampa dei dati</translation>
    </message>
    <message>
        <source>Order #</source>
        <translation>Ordine n.</translation>
    </message>
    <message>
        <source>An error occured while recieving data</source>
        <translation>Si è verificato un errore durante la ricezione dei dati</translation>
    </message>
    <message>
        <source>Printing</source>
        <translation>Stampa in corso</translation>
    </message>
</context>
<context>
    <name>quelby::PrintQueueControl</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Send again</source>
        <translation>Invia di nuovo</translation>
    </message>
</context>
<context>
    <name>quelby::PromotionForm</name>
    <message>
        <source>No promotions available</source>
        <translation>Nessuna promozione disponibile</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Indietro</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Promotions</source>
        <translation>Promozioni</translation>
    </message>
    <message>
        <source>Available bonuses count</source>
        <translation>Bonus disponibili</translation>
    </message>
</context>
<context>
    <name>quelby::PromotionScreen</name>
    <message>
        <source>Promotions and bonuses</source>
        <translation>Promozioni e bonus</translation>
    </message>
</context>
<context>
    <name>quelby::QueueApiScreen</name>
    <message>
        <source>Wait list</source>
        <translation>Lista d&apos;attesa</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Ora</translation>
    </message>
    <message>
        <source>Customer</source>
        <translation>Cliente</translation>
    </message>
    <message>
        <source>Guests</source>
        <translation>Ospiti</translation>
    </message>
    <message>
        <source>Waiting</source>
        <translation>In attesa</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Stato</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Commento</translation>
    </message>
    <message>
        <source>The queue is empty</source>
        <translation>La coda è vuota</translation>
    </message>
    <message>
        <source>Add to queue</source>
        <translation>Aggiungi alla coda</translation>
    </message>
</context>
<context>
    <name>quelby::QueueBarButton</name>
    <message>
        <source>Wait list</source>
        <translation>Lista d&apos;attesa</translation>
    </message>
</context>
<context>
    <name>quelby::QueueCancel</name>
    <message>
        <source>Message</source>
        <translation>Messaggio</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Conferma</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
</context>
<context>
    <name>quelby::QueueForm</name>
    <message>
        <source>New in queue</source>
        <translation>Nuovo in coda</translation>
    </message>
    <message>
        <source>Fill in the field</source>
        <translation>Compila il campo</translation>
    </message>
    <message>
        <source>The field is invalid</source>
        <translation>Campo non valido</translation>
    </message>
    <message>
        <source>Guest name</source>
        <translation>Nome ospite</translation>
    </message>
    <message>
        <source>Phone</source>
        <translation>Telefono</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>Email</translation>
    </message>
    <message>
        <source>Guest count</source>
        <translation>Numero ospiti</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Commento</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Salva</translation>
    </message>
    <message>
        <source>The form is invalid</source>
        <translation>Il modulo non è valido</translation>
    </message>
    <message>
        <source>The server did not confirm the save, but the guest is on the waiting list</source>
        <translation>Il server non ha confermato il salvataggio, ma l&apos;ospite è nella lista d&apos;attesa</translation>
    </message>
    <message>
        <source>The server did not confirm the save and the guest is not on the waiting list: save again</source>
        <translation>Il server non ha confermato il salvataggio e l&apos;ospite non è nella lista d&apos;attesa: salva di nuovo</translation>
    </message>
    <message>
        <source>The server did not confirm the save and the list could not be read: the guest may be on it. Check the list before adding again</source>
        <translation>Il server non ha confermato il salvataggio e non è stato possibile leggere l&apos;elenco: l&apos;ospite potrebbe esserci già. Controlla l&apos;elenco prima di aggiungerlo di nuovo</translation>
    </message>
</context>
<context>
    <name>quelby::QueueInvitation</name>
    <message>
        <source>Table</source>
        <translation>Tavolo</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Conferma</translation>
    </message>
    <message>
        <source>Choose a table</source>
        <translation>Scegli un tavolo</translation>
    </message>
    <message>
        <source>Invitation</source>
        <translation>Invito</translation>
    </message>
</context>
<context>
    <name>quelby::QueueListItem</name>
    <message>
        <source>people</source>
        <translation>persone</translation>
    </message>
</context>
<context>
    <name>quelby::QueueStatusBox</name>
    <message>
        <source>New</source>
        <translation>Nuovo</translation>
    </message>
    <message>
        <source>Notified</source>
        <translation>Notificato</translation>
    </message>
    <message>
        <source>Canceled</source>
        <translation>Annullato</translation>
    </message>
    <message>
        <source>Invited</source>
        <translation>Invitato</translation>
    </message>
    <message>
        <source>Seated</source>
        <translation>Seduto</translation>
    </message>
    <message>
        <source>Closed</source>
        <translation>Chiuso</translation>
    </message>
</context>
<context>
    <name>quelby::ReservationDatepicker</name>
    <message>
        <source>Today</source>
        <translation>Oggi</translation>
    </message>
</context>
<context>
    <name>quelby::ReservationDetails</name>
    <message>
        <source>No data found</source>
        <translation>Nessun dato trovato</translation>
    </message>
    <message>
        <source>Time and date</source>
        <translation>Data e ora</translation>
    </message>
    <message>
        <source>Guest count</source>
        <translation>Numero ospiti</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Durata</translation>
    </message>
    <message>
        <source>Table</source>
        <translation>Tavolo</translation>
    </message>
    <message>
        <source>Guest name</source>
        <translation>Nome ospite</translation>
    </message>
    <message>
        <source>Phone</source>
        <translation>Telefono</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Commento</translation>
    </message>
    <message>
        <source>Notice</source>
        <translation>Avviso</translation>
    </message>
    <message>
        <source>Reject</source>
        <translation>Rifiuta</translation>
    </message>
    <message>
        <source>Cancel booking</source>
        <translation>Annulla prenotazione</translation>
    </message>
    <message>
        <source>Not arrived</source>
        <translation>Non arrivati</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Modifica</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Conferma</translation>
    </message>
    <message>
        <source>Guests arrived</source>
        <translation>Ospiti arrivati</translation>
    </message>
    <message>
        <source>Reservation details</source>
        <translation>Dettagli prenotazione</translation>
    </message>
</context>
<context>
    <name>quelby::ReservationForm</name>
    <message>
        <source>Edit</source>
        <translation>Modifica</translation>
    </message>
    <message>
        <source>Fill in the field</source>
        <translation>Compila il campo</translation>
    </message>
    <message>
        <source>The field is invalid</source>
        <translation>Campo non valido</translation>
    </message>
    <message>
        <source>Time and date</source>
        <translation>Data e ora</translation>
    </message>
    <message>
        <source>Guest count</source>
        <translation>Numero ospiti</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Durata</translation>
    </message>
    <message>
        <source>Several tables</source>
        <translation>Più tavoli</translation>
    </message>
    <message>
        <source>Guest name</source>
        <translation>Nome ospite</translation>
    </message>
    <message>
        <source>Phone</source>
        <translation>Telefono</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>Email</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Commento</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>Save and choose table</source>
        <translation>Salva e scegli tavolo</translation>
    </message>
    <message>
        <source>Table</source>
        <translation>Tavolo</translation>
    </message>
    <message>
        <source>Choose table</source>
        <translation>Scegli tavolo</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Salva</translation>
    </message>
    <message>
        <source>Reserve</source>
        <translation>Prenota</translation>
    </message>
    <message>
        <source>The form is invalid</source>
        <translation>Il modulo non è valido</translation>
    </message>
    <message>
        <source>Reservation saved!</source>
        <translation>Prenotazione salvata!</translation>
    </message>
    <message>
        <source>Add new reservation</source>
        <translation>Aggiungi nuova prenotazione</translation>
    </message>
    <message>
        <source>Edit reservation</source>
        <translation>Modifica prenotazione</translation>
    </message>
    <message>
        <source>This time has already passed</source>
        <translation>Quest&apos;ora è già passata</translation>
    </message>
    <message>
        <source>The restaurant is closed at this time</source>
        <translation>Il ristorante è chiuso a quest&apos;ora</translation>
    </message>
    <message>
        <source>Choose a duration</source>
        <translation>Scegli una durata</translation>
    </message>
    <message>
        <source>The restaurant is not open for the whole reservation</source>
        <translation>Il ristorante non è aperto per tutta la prenotazione</translation>
    </message>
</context>
<context>
    <name>quelby::Reservations</name>
    <message>
        <source>New reservation</source>
        <translation>Nuova prenotazione</translation>
    </message>
    <message>
        <source>Diagram</source>
        <translation>Diagramma</translation>
    </message>
    <message>
        <source>List</source>
        <translation>Lista</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Oggi</translation>
    </message>
    <message>
        <source>Reservation</source>
        <translation>Prenotazione</translation>
    </message>
</context>
<context>
    <name>quelby::ReservationsChart</name>
    <message>
        <source>Table</source>
        <translation>Tavolo</translation>
    </message>
</context>
<context>
    <name>quelby::ReservationsList</name>
    <message>
        <source>Time</source>
        <translation>Ora</translation>
    </message>
    <message>
        <source>Table</source>
        <translation>Tavolo</translation>
    </message>
    <message>
        <source>Customer</source>
        <translation>Cliente</translation>
    </message>
    <message>
        <source>Phone</source>
        <translation>Telefono</translation>
    </message>
    <message>
        <source>Guests</source>
        <translation>Ospiti</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Durata</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Commento</translation>
    </message>
</context>
<context>
    <name>quelby::RestoreButton</name>
    <message>
        <source>Having trouble logging in?</source>
        <translation>Problemi con l&apos;accesso?</translation>
    </message>
    <message>
        <source>Restore your password</source>
        <translation>Recupera la password</translation>
    </message>
</context>
<context>
    <name>quelby::RestoreScreen</name>
    <message>
        <source>ok</source>
        <translation>ok</translation>
    </message>
    <message>
        <source>Password reset</source>
        <translation>Reimpostazione password</translation>
    </message>
    <message>
        <source>Enter your email</source>
        <translation>Inserisci la tua email</translation>
    </message>
    <message>
        <source>Password reset instructions have been sent to your email address</source>
        <translation>Le istruzioni per reimpostare la password sono state inviate al tuo indirizzo email</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>Accedi</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continua</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
</context>
<context>
    <name>quelby::SettingsBar</name>
    <message>
        <source>Back</source>
        <translation>Indietro</translation>
    </message>
</context>
<context>
    <name>quelby::SettingsDojo</name>
    <message>
        <source>Select terminal</source>
        <translation>Seleziona terminale</translation>
    </message>
    <message>
        <source>Unable to load terminal list</source>
        <translation>Impossibile caricare la lista dei terminali</translation>
    </message>
    <message>
        <source>Dojo terminal list is empty</source>
        <translation>La lista dei terminali Dojo è vuota</translation>
    </message>
    <message>
        <source>Please select</source>
        <translation>Seleziona</translation>
    </message>
</context>
<context>
    <name>quelby::SettingsPrinter</name>
    <message>
        <source>Paper size</source>
        <translation>Dimensione carta</translation>
    </message>
    <message>
        <source>Printer type</source>
        <translation>Tipo stampante</translation>
    </message>
    <message>
        <source>Printer port</source>
        <translation>Porta stampante</translation>
    </message>
    <message>
        <source>Incorrect port</source>
        <translation>Porta non corretta</translation>
    </message>
    <message>
        <source>Printer</source>
        <translation>Stampante</translation>
    </message>
    <message>
        <source>Kitchen printer</source>
        <translation>Stampante cucina</translation>
    </message>
    <message>
        <source>Open cash drawer when paying in cash</source>
        <translation>Apri cassetto quando si paga in contanti</translation>
    </message>
    <message>
        <source>Bluetooth</source>
        <translation>Bluetooth</translation>
    </message>
    <message>
        <source>Device manager</source>
        <translation>Gestore dispositivi</translation>
    </message>
    <message>
        <source>USB</source>
        <translation>USB</translation>
    </message>
    <message>
        <source>Network</source>
        <translation>Rete</translation>
    </message>
    <message>
        <source>Printer utility</source>
        <translation>Utilità stampante</translation>
    </message>
    <message>
        <source>Search network</source>
        <translation>Cerca rete</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Connesso</translation>
    </message>
    <message>
        <source>Local IP</source>
        <translation>IP locale</translation>
    </message>
    <message>
        <source>Found: %1 device(s)</source>
        <translation>Trovati: %1 dispositivo/i</translation>
    </message>
    <message>
        <source>Are you sure you wish to delete the printer?</source>
        <translation>Sei sicuro di voler eliminare la stampante?</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continua</translation>
    </message>
</context>
<context>
    <name>quelby::SettingsPrinterScreen</name>
    <message>
        <source>Printer/s</source>
        <translation>Stampante/i</translation>
    </message>
</context>
<context>
    <name>quelby::SettingsPrinterTest</name>
    <message>
        <source>Printing</source>
        <translation>Stampa in corso</translation>
    </message>
</context>
<context>
    <name>quelby::SettingsPrinters</name>
    <message>
        <source>Printer/s</source>
        <translation>Stampante/i</translation>
    </message>
    <message>
        <source>Kitchen printer</source>
        <translation>Stampante cucina</translation>
    </message>
    <message>
        <source>Printer</source>
        <translation>Stampante</translation>
    </message>
</context>
<context>
    <name>quelby::SettingsScanner</name>
    <message>
        <source>Buffer Duration</source>
        <translation>Durata buffer</translation>
    </message>
    <message>
        <source>Barcode scanner</source>
        <translation>Scanner codice a barre</translation>
    </message>
    <message>
        <source>Use keyDown event</source>
        <translation>Usa evento keyDown</translation>
    </message>
    <message>
        <source>Use timer</source>
        <translation>Usa timer</translation>
    </message>
</context>
<context>
    <name>quelby::SettingsScreen</name>
    <message>
        <source>Settings</source>
        <translation>Impostazioni</translation>
    </message>
</context>
<context>
    <name>quelby::ShiftStatus</name>
    <message>
        <source>An error occured while recieving data</source>
        <translation>Si è verificato un errore durante la ricezione dei dati</translation>
    </message>
</context>
<context>
    <name>quelby::SplitHeader</name>
    <message>
        <source>Cart</source>
        <translation>Carrello</translation>
    </message>
    <message>
        <source>Split</source>
        <translation>Dividi</translation>
    </message>
</context>
<context>
    <name>quelby::SplitItem</name>
    <message>
        <source>Paid</source>
        <translation>Pagato</translation>
    </message>
</context>
<context>
    <name>quelby::SplitTexts</name>
    <message>
        <source>Please assign all the items to the bills</source>
        <translation>Assegna tutti gli elementi ai conti</translation>
    </message>
    <message>
        <source>The order item not found, try to repeat the action</source>
        <translation>Elemento dell&apos;ordine non trovato, riprova</translation>
    </message>
    <message>
        <source>Unexpected error ocurred</source>
        <translation>Si è verificato un errore imprevisto</translation>
    </message>
    <message>
        <source>Bill #</source>
        <translation>Conto n.</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Salva</translation>
    </message>
    <message>
        <source>Unassigned</source>
        <translation>Non assegnati</translation>
    </message>
    <message>
        <source>A bill of this order was paid meanwhile: nothing was split</source>
        <translation>Nel frattempo è stato pagato un conto di questo ordine: non è stato diviso nulla</translation>
    </message>
</context>
<context>
    <name>quelby::StartLogo</name>
    <message>
        <source>Time to open</source>
        <translation>Orario di apertura</translation>
    </message>
</context>
<context>
    <name>quelby::StartScreen</name>
    <message>
        <source>ok</source>
        <translation>ok</translation>
    </message>
    <message>
        <source>Welcome to Quelby, your assistant to increase your sales in your restaurant and the satisfaction of your customers</source>
        <translation>Benvenuto in Quelby, il tuo assistente per aumentare le vendite nel tuo ristorante e la soddisfazione dei tuoi clienti</translation>
    </message>
    <message>
        <source>Time to open</source>
        <translation>Tempo all&apos;apertura</translation>
    </message>
</context>
<context>
    <name>quelby::StatusCard</name>
    <message>
        <source>New</source>
        <translation>Nuovo</translation>
    </message>
    <message>
        <source>In progress</source>
        <translation>In preparazione</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Pronto</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>Completato</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Nessuno</translation>
    </message>
</context>
<context>
    <name>quelby::SyncProcess</name>
    <message>
        <source>Sorry, we have technical problems right now. Please come back a bit later.</source>
        <translation>Ci scusiamo, al momento abbiamo problemi tecnici. Per favore riprova più tardi.</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Riprova</translation>
    </message>
</context>
<context>
    <name>quelby::SyncStatusBox</name>
    <message>
        <source>Sync status</source>
        <translation>Stato sincronizzazione</translation>
    </message>
    <message>
        <source>Offline mode. Sales will be synced when your&apos;re connected to the Internet again</source>
        <translation>Modalità offline. Le vendite verranno sincronizzate quando sarai di nuovo connesso a Internet</translation>
    </message>
    <message>
        <source>An error occured while recieving data</source>
        <translation>Si è verificato un errore durante la ricezione dei dati</translation>
    </message>
    <message>
        <source>Sorry, we have a technical problems right now. Please come back a bit later.</source>
        <translation>Ci scusiamo, al momento abbiamo problemi tecnici. Per favore riprova più tardi.</translation>
    </message>
    <message>
        <source>Your data has been synced</source>
        <translation>I tuoi dati sono stati sincronizzati</translation>
    </message>
    <message>
        <source> a few seconds ago</source>
        <translation> pochi secondi fa</translation>
    </message>
    <message>
        <source>Sync settings</source>
        <translation>Impostazioni di sincronizzazione</translation>
    </message>
    <message>
        <source>Changed on two tills, both kept:</source>
        <translation>Modificato su due casse, conservati entrambi:</translation>
    </message>
    <message>
        <source>Order %1: %2</source>
        <translation>Ordine %1: %2</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>e altri %1</translation>
    </message>
    <message>
        <source>Seen</source>
        <translation>Visto</translation>
    </message>
</context>
<context>
    <name>quelby::TabReceipt</name>
    <message>
        <source>Name</source>
        <translation>Nome</translation>
    </message>
    <message>
        <source>Quantity</source>
        <translation>Quantità</translation>
    </message>
    <message>
        <source>Price</source>
        <translation>Prezzo</translation>
    </message>
    <message>
        <source>Subtotal</source>
        <translation>Subtotale</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Elimina</translation>
    </message>
    <message>
        <source>Add guest</source>
        <translation>Aggiungi ospite</translation>
    </message>
    <message>
        <source>Guest #</source>
        <translation>Ospite #</translation>
    </message>
    <message>
        <source>An error occured while recieving data</source>
        <translation>Si è verificato un errore durante la ricezione dei dati</translation>
    </message>
    <message>
        <source>Are you sure you wish to delete order item?</source>
        <translation>Sei sicuro di voler eliminare l&apos;elemento dell&apos;ordine?</translation>
    </message>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Sì</translation>
    </message>
</context>
<context>
    <name>quelby::TableAppBar</name>
    <message>
        <source>Back</source>
        <translation>Indietro</translation>
    </message>
</context>
<context>
    <name>quelby::TableMenu</name>
    <message>
        <source>Number of guests</source>
        <translation>Numero di ospiti</translation>
    </message>
    <message>
        <source>New reservation</source>
        <translation>Nuova prenotazione</translation>
    </message>
</context>
<context>
    <name>quelby::TablesApiScreen</name>
    <message>
        <source>On foot or by bike</source>
        <translation>A piedi o in bicicletta</translation>
    </message>
    <message>
        <source>By motorbike</source>
        <translation>In moto</translation>
    </message>
    <message>
        <source>By car</source>
        <translation>In auto</translation>
    </message>
    <message>
        <source>External</source>
        <translation>Esterno</translation>
    </message>
    <message>
        <source>Not selected</source>
        <translation>Non selezionato</translation>
    </message>
    <message>
        <source>Do not print the receipt</source>
        <translation>Non stampare lo scontrino</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Modifica</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Salva</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Conferma</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Stampa</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Commento</translation>
    </message>
    <message>
        <source>An error occured while recieving data</source>
        <translation>Si è verificato un errore durante la ricezione dei dati</translation>
    </message>
    <message>
        <source>Delivery</source>
        <translation>Consegna</translation>
    </message>
    <message>
        <source>Pick-up</source>
        <translation>Ritiro</translation>
    </message>
    <message>
        <source>Delivery info:</source>
        <translation>Info consegna:</translation>
    </message>
    <message>
        <source>Pick-up info:</source>
        <translation>Info ritiro:</translation>
    </message>
    <message>
        <source>Do you want to cancel this order and refund payment?</source>
        <translation>Vuoi annullare questo ordine e rimborsare il pagamento?</translation>
    </message>
</context>
<context>
    <name>quelby::TablesScreen</name>
    <message>
        <source>An error occured while recieving data</source>
        <translation>Si è verificato un errore durante la ricezione dei dati</translation>
    </message>
    <message>
        <source>Choose a table</source>
        <translation>Scegli un tavolo</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Conferma</translation>
    </message>
</context>
<context>
    <name>quelby::TakeoutDetails</name>
    <message>
        <source>Pick-up details</source>
        <translation>Dettagli del ritiro</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Pick-up time</source>
        <translation>Orario di ritiro</translation>
    </message>
</context>
<context>
    <name>quelby::TimeExtLine</name>
    <message>
        <source>Time at the table</source>
        <translation>Tempo al tavolo</translation>
    </message>
</context>
<context>
    <name>quelby::TransactionForm</name>
    <message>
        <source>Fill in the field</source>
        <translation>Compila il campo</translation>
    </message>
    <message>
        <source>Amount</source>
        <translation>Importo</translation>
    </message>
    <message>
        <source>Category</source>
        <translation>Categoria</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Commento</translation>
    </message>
    <message>
        <source>Income</source>
        <translation>Entrata</translation>
    </message>
    <message>
        <source>Expense</source>
        <translation>Spesa</translation>
    </message>
    <message>
        <source>Safe drop</source>
        <translation>Deposito cassaforte</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Salva</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Indietro</translation>
    </message>
    <message>
        <source>There is no open cash shift. Open one before recording cash.</source>
        <translation>Non c&apos;è nessun turno di cassa aperto. Aprine uno prima di registrare contanti.</translation>
    </message>
    <message>
        <source>Please select</source>
        <translation>Seleziona</translation>
    </message>
    <message>
        <source>The form is invalid</source>
        <translation>Il modulo non è valido</translation>
    </message>
    <message>
        <source>Transaction saved!</source>
        <translation>Transazione salvata!</translation>
    </message>
    <message>
        <source>The cash shift was closed before the movement was saved. Nothing was saved.</source>
        <translation>Il turno di cassa è stato chiuso prima di salvare il movimento. Non è stato salvato nulla.</translation>
    </message>
</context>
<context>
    <name>quelby::TransactionScreen</name>
    <message>
        <source>Add transaction</source>
        <translation>Aggiungi transazione</translation>
    </message>
</context>
<context>
    <name>quelby::UserBox</name>
    <message>
        <source>User</source>
        <translation>Utente</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Esci</translation>
    </message>
</context>
<context>
    <name>quelby::UserDrawer</name>
    <message>
        <source>Menu</source>
        <translation>Menu</translation>
    </message>
    <message>
        <source>Orders history</source>
        <translation>Cronologia ordini</translation>
    </message>
</context>
<context>
    <name>quelby::UserDropdown</name>
    <message>
        <source>Select user</source>
        <translation>Seleziona utente</translation>
    </message>
</context>
<context>
    <name>quelby::UserForm</name>
    <message>
        <source>Sorry, we have technical problems right now. Please come back a bit later.</source>
        <translation>Ci scusiamo, al momento abbiamo problemi tecnici. Per favore riprova più tardi.</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Riprova</translation>
    </message>
    <message>
        <source>Select user</source>
        <translation>Seleziona utente</translation>
    </message>
</context>
<context>
    <name>quelby::UserShiftAddForm</name>
    <message>
        <source>Opening time</source>
        <translation>Orario di apertura</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Apri</translation>
    </message>
</context>
<context>
    <name>quelby::UserShiftAddScreen</name>
    <message>
        <source>Start shift</source>
        <translation>Inizia turno</translation>
    </message>
</context>
<context>
    <name>quelby::UserShiftCloseForm</name>
    <message>
        <source>Closing time</source>
        <translation>Orario di chiusura</translation>
    </message>
    <message>
        <source>Finish</source>
        <translation>Termina</translation>
    </message>
    <message>
        <source>You have no open shift to finish.</source>
        <translation>Non hai nessun turno aperto da terminare.</translation>
    </message>
    <message>
        <source>Several open shifts match yours; nothing was finished.</source>
        <translation>Diversi turni aperti corrispondono al tuo; non ne è stato terminato nessuno.</translation>
    </message>
</context>
<context>
    <name>quelby::UserShiftCloseScreen</name>
    <message>
        <source>Finish shift</source>
        <translation>Termina turno</translation>
    </message>
</context>
<context>
    <name>quelby::VersionCheck</name>
    <message>
        <source>Problem with internet connection...</source>
        <translation>Problema con la connessione Internet...</translation>
    </message>
    <message>
        <source>Sorry, we have technical problems right now. Please come back a bit later.</source>
        <translation>Ci scusiamo, al momento abbiamo problemi tecnici. Per favore riprova più tardi.</translation>
    </message>
    <message>
        <source>Please update the app to a newer version, this version is no longer supported</source>
        <translation>Per favore aggiorna l&apos;app a una versione più recente, questa versione non è più supportata</translation>
    </message>
    <message>
        <source>retry</source>
        <translation>Riprova</translation>
    </message>
    <message>
        <source>Try again or</source>
        <translation>Riprova o</translation>
    </message>
    <message>
        <source>Continue offline</source>
        <translation>Continua offline</translation>
    </message>
</context>
<context>
    <name>quelby::WaitingTime</name>
    <message>
        <source>min(s)</source>
        <translation>min</translation>
    </message>
</context>
</TS>
